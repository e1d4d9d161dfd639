/*
 * Builds the entries of the Share menu and runs the chosen one. The list is a clipboard copy
 * entry, then a mail entry through xdg-email, then one open-with entry per application given for
 * the files' common MIME type. Each entry carries a callable that globalShare invokes after
 * turning paths into URLs. The common type comes from intersecting each file's chain of its type
 * and ancestors.
 */
#include "itemviews/share_services.h"

#include "model/strings.h"
#include "platform/desktop_applications.h"
#include "platform/desktop_launch.h"
#include "services/file_opening.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QMimeDatabase>
#include <QStandardPaths>

namespace {

// The type of one file, with its ancestors, nearest first.
QStringList typeChain(const QMimeDatabase& database, const QUrl& url)
{
    // A folder gets a fixed one-element chain, so folders share only "inode/directory" and never
    // meet a file's chain.
    const QString path = url.toLocalFile();
    if (QFileInfo(path).isDir())
        return {QStringLiteral("inode/directory")};
    const QMimeType type = database.mimeTypeForFile(path);
    QStringList chain{type.name()};
    chain << type.allAncestors();
    // Appended as a last resort, so the chains of any two files meet at least there, and it stays
    // at the end of the nearest-first order.
    if (!chain.contains(QStringLiteral("application/octet-stream")))
        chain << QStringLiteral("application/octet-stream");
    return chain;
}

}  // namespace

QString globalCommonMimeType(const QList<QUrl>& sUrls)
{
    if (sUrls.isEmpty())
        return {};
    QMimeDatabase database;
    // removeIf keeps the first chain's order, so first() is the nearest type left. With chains [T,
    // P, octet-stream] and [U, P, octet-stream], common becomes [P, octet-stream] and P is
    // returned.
    QStringList common = typeChain(database, sUrls.first());
    // The loop stops once nothing is shared. A folder together with a file empties the list, and
    // the fallback below then gives "application/octet-stream".
    for (qsizetype i = 1; i < sUrls.size() && !common.isEmpty(); ++i) {
        const QStringList chain = typeChain(database, sUrls[i]);
        common.removeIf([&](const QString& type) { return !chain.contains(type); });
    }
    return common.isEmpty() ? QStringLiteral("application/octet-stream") : common.first();
}

bool globalCopyFilesToClipboard(const QList<QUrl>& sUrls)
{
    if (sUrls.isEmpty())
        return false;
    // QClipboard::setMimeData takes ownership of this object.
    auto* data = new QMimeData;
    data->setUrls(sUrls);
    // The file managers' own type for copied files: "copy" and then one URL a line.
    QByteArray copied("copy");
    QStringList paths;
    for (const QUrl& url : sUrls) {
        copied += '\n' + url.toEncoded();
        paths << url.toLocalFile();
    }
    data->setData(QStringLiteral("x-special/gnome-copied-files"), copied);
    // The plain-text form lists local paths one per line, for pasting into text fields.
    data->setText(paths.join(QLatin1Char('\n')));
    QGuiApplication::clipboard()->setMimeData(data);
    return true;
}

QList<ShareService> globalShareServicesForItems(const QList<QUrl>& sUrls)
{
    QList<ShareService> services;
    if (sUrls.isEmpty())
        return services;
    // The copy entry is always offered first and is the only one flagged bClipboard.
    services.append({localizedString(QStringLiteral("msg.copy")), QIcon::fromTheme(QStringLiteral("edit-copy")),
                     [](const QList<QUrl>& urls) { return globalCopyFilesToClipboard(urls); }, true});

    const QString mail = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    // The mail entry needs every URL to be a regular file: a single folder in the selection
    // removes it.
    bool onlyFiles = true;
    for (const QUrl& url : sUrls)
        onlyFiles = onlyFiles && QFileInfo(url.toLocalFile()).isFile();
    if (!mail.isEmpty() && onlyFiles) {
        services.append({localizedString(QStringLiteral("msg.shareEmail")), QIcon::fromTheme(QStringLiteral("mail-send")),
                         [mail](const QList<QUrl>& urls) {
                             QStringList args;
                             for (const QUrl& url : urls)
                                 args << QStringLiteral("--attach") << url.toLocalFile();
                             // The helper is there without a mail program to hand the files to: it
                             // ends with a failure, which is told.
                             const QString failure =
                                 urls.size() == 1
                                     ? localizedString(QStringLiteral("msg.shareEmailFailed")).arg(urls.first().fileName())
                                     : localizedString(QStringLiteral("msg.shareEmailFailedFiles")).arg(urls.size());
                             return platform::startQuietly(mail, args, failure);
                         }});
    }

    // The application list is asked once, for the common type of all the files, not per file.
    for (const DesktopApplication& app : applicationsForMimeType(globalCommonMimeType(sUrls))) {
        services.append({localizedString(QStringLiteral("msg.shareOpenWith")).arg(app.strName),
                         QIcon::fromTheme(app.strIconName),
                         [app](const QList<QUrl>& urls) { return launchDesktopApplication(app, urls); }});
    }
    return services;
}

bool globalShare(const QStringList& sSelectFiles, const ShareService& sShareServer)
{
    QList<QUrl> urls;
    // Paths are turned into URLs first. An empty result or an entry without a callable gives false
    // without starting anything.
    globalConvertToURL(sSelectFiles, urls);
    if (urls.isEmpty() || !sShareServer.perform)
        return false;
    return sShareServer.perform(urls);
}
