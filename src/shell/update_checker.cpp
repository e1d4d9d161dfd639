/*
 * Checks a JSON version feed over HTTPS and tells the user what it found. check validates the
 * address and hands it to the fetcher, then passes the body to evaluateUpdateFeed. By default the
 * fetcher is a lazily created network manager with a timeout, a size cap and redirects that must
 * not leave HTTPS. report emits checked, then shows either a plain alert or, for a newer version,
 * a box whose open button calls the URL opener. Both the fetcher and the opener can be replaced
 * through their setters.
 */
#include "shell/update_checker.h"

#include "dialogs/alerts.h"
#include "dialogs/sheet_placement.h"
#include "model/settings_store.h"
#include "model/strings.h"
#include "platform/desktop_launch.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QVersionNumber>

namespace {

// A feed body over 64 KiB is aborted while it downloads, and the body is never read past this
// size.
constexpr qint64 kMaxFeedSize = 64 * 1024;
// Used as the transfer timeout: a request that moves no data for 15 seconds ends with an error.
constexpr int kTimeoutMs = 15000;

std::optional<QVersionNumber> parseVersion(const QString& text)
{
    // Accepts only text that is wholly a version, because fromString reports where parsing
    // stopped. "1.2.0" passes, while "1.2.0-beta" stops at 5 of 10 characters and fails; "v1.2"
    // parses to a null version and also fails.
    qsizetype suffix = 0;
    const QVersionNumber v = QVersionNumber::fromString(text.trimmed(), &suffix);
    if (v.isNull() || suffix != text.trimmed().size())
        return std::nullopt;
    return v;
}

}  // namespace

QString updateFeedAddress()
{
    const auto group = settingsStore().dictionary(QStringLiteral("UpdateConfig"));
    return group ? group->value(QStringLiteral("feedURL")).toString() : QString();
}

int compareVersions(const QString& a, const QString& b)
{
    // Normalizing drops trailing zeros, so "1.2.0" compares equal to "1.2".
    return QVersionNumber::compare(QVersionNumber::fromString(a).normalized(),
                                   QVersionNumber::fromString(b).normalized());
}

UpdateCheckResult evaluateUpdateFeed(const QByteArray& body, const QString& currentVersion)
{
    // The result starts as BadFeed, so every early return reports a bad feed.
    UpdateCheckResult result{UpdateOutcome::BadFeed, {}, {}};
    // A body that is not a JSON object yields an empty object, and its missing version fails the
    // test below.
    const QJsonObject feed = QJsonDocument::fromJson(body).object();
    const auto latest = parseVersion(feed.value(QStringLiteral("version")).toString());
    const QUrl page(feed.value(QStringLiteral("releasePage")).toString(), QUrl::StrictMode);
    if (!latest || !page.isValid() || page.scheme() != QLatin1String("https") || page.host().isEmpty())
        return result;
    result.latestVersion = latest->toString();
    result.releasePage = page;
    // Only a strictly greater feed version counts as Newer; "1.2.0" against a running "1.2" is
    // UpToDate.
    result.outcome = compareVersions(result.latestVersion, currentVersion) > 0
                         ? UpdateOutcome::Newer
                         : UpdateOutcome::UpToDate;
    return result;
}

UpdateChecker::UpdateChecker(QWidget* window, QObject* parent)
    : QObject(parent), m_window(window), m_opener([](const QUrl& url) {
          return platform::startQuietly(QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)},
                                        localizedString(QStringLiteral("msg.openFailed")).arg(url.toString()));
      })
{
    // The default fetcher; the network manager is created on first use and is parented to the
    // checker.
    m_fetcher = [this](const QUrl& url, std::function<void(std::optional<QByteArray>)> done) {
        if (!m_network)
            m_network = new QNetworkAccessManager(this);
        QNetworkRequest request(url);
        request.setTransferTimeout(kTimeoutMs);
        // A redirect may not leave HTTPS.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        QNetworkReply* reply = m_network->get(request);
        connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
            if (received > kMaxFeedSize)
                reply->abort();
        });
        connect(reply, &QNetworkReply::finished, this, [reply, done = std::move(done)] {
            reply->deleteLater();
            // The reply's final URL, after any redirect, must still be HTTPS. An abort for size
            // also ends up here as an error.
            if (reply->error() != QNetworkReply::NoError || reply->url().scheme() != QLatin1String("https"))
                done(std::nullopt);
            else
                done(reply->read(kMaxFeedSize));
        });
    };
}

void UpdateChecker::check(const QString& feedAddress)
{
    if (feedAddress.trimmed().isEmpty()) {
        report({UpdateOutcome::NoFeed, {}, {}});
        return;
    }
    // The trimmed address must parse strictly as an https URL with a host; otherwise no request is
    // made.
    const QUrl url(feedAddress.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
        report({UpdateOutcome::FeedNotHttps, {}, {}});
        return;
    }
    m_fetcher(url, [this](std::optional<QByteArray> body) {
        if (!body)
            report({UpdateOutcome::Failed, {}, {}});
        else
            report(evaluateUpdateFeed(*body, QApplication::applicationVersion()));
    });
}

void UpdateChecker::report(const UpdateCheckResult& result)
{
    // The signal goes out before any alert, for every outcome.
    emit checked(result);
    QString text;
    switch (result.outcome) {
    case UpdateOutcome::NoFeed: text = localizedString(QStringLiteral("msg.updateNoFeed")); break;
    case UpdateOutcome::FeedNotHttps: text = localizedString(QStringLiteral("msg.updateFeedNotHttps")); break;
    case UpdateOutcome::Failed: text = localizedString(QStringLiteral("msg.updateCheckFailed")); break;
    case UpdateOutcome::BadFeed: text = localizedString(QStringLiteral("msg.updateBadFeed")); break;
    case UpdateOutcome::UpToDate:
        text = localizedString(QStringLiteral("msg.updateUpToDate")).arg(QApplication::applicationVersion());
        break;
    case UpdateOutcome::Newer: {
        auto* box = new QMessageBox(m_window);
        box->setTextFormat(Qt::PlainText);
        box->setIcon(QMessageBox::Information);
        box->setWindowTitle(applicationDisplayName());
        box->setText(localizedString(QStringLiteral("msg.updateAvailable")).arg(result.latestVersion));
        setPlainInformativeText(box, result.releasePage.toString());
        QPushButton* open =
            box->addButton(localizedString(QStringLiteral("msg.updateOpenPage")), QMessageBox::AcceptRole);
        box->addButton(localizedString(QStringLiteral("msg.cancel")), QMessageBox::RejectRole);
        box->setDefaultButton(open);
        box->setAttribute(Qt::WA_DeleteOnClose);
        makeSheetOf(box, m_window);
        // The page is copied into the handler, so it outlives the result reference once report
        // returns.
        const QUrl page = result.releasePage;
        connect(box, &QMessageBox::buttonClicked, this, [this, open, page](QAbstractButton* clicked) {
            // The opener can be empty after setUrlOpener; the button then does nothing more than
            // close the box.
            if (clicked == open && m_opener)
                m_opener(page);
        });
        box->open();
        return;
    }
    }
    globalPopupAlertMessageInSheetModal(m_window, text);
}
