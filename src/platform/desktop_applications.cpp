/*
 * Finds the applications that freedesktop desktop entries offer for a MIME type and starts one on
 * files. applicationsForMimeType walks the applications folder of each XDG data folder, reads each
 * entry's "Desktop Entry" group, keeps the shown entries that list a wanted type, and splits their
 * Exec value into arguments. launchDesktopApplication later expands the field codes of that list
 * and hands its first word to startQuietly as the program. Values pass two levels of unescaping:
 * string escapes in unescapeValue, then Exec quoting in splitDesktopExec.
 */
#include "platform/desktop_applications.h"

#include "platform/desktop_launch.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QSet>
#include <QStandardPaths>
#include <QTextStream>

#include <algorithm>

QHash<QString, QString> readDesktopEntryGroup(const QString& path, const QString& strGroup)
{
    QHash<QString, QString> keys;
    QFile file(path);
    // A file over 1 MiB is refused whole; a file that cannot be opened also gives an empty map.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text) || file.size() > 1024 * 1024)
        return keys;
    QTextStream in(&file);
    bool inEntry = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // Each header switches reading on or off, so keys are taken only between "[strGroup]"
            // and the next header.
            inEntry = line == QLatin1Char('[') + strGroup + QLatin1Char(']');
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // A line without '=', or one that starts with '=', has no key and is skipped.
        if (!inEntry || equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        // Localized keys such as "Name[de]" are left out, and the first value of a repeated key
        // stays.
        if (!key.contains(QLatin1Char('[')) && !keys.contains(key))
            keys.insert(key, line.mid(equals + 1).trimmed());
    }
    return keys;
}

QStringList xdgDataFolders()
{
    QStringList folders;
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    if (home.isEmpty())
        home = QDir::homePath() + QStringLiteral("/.local/share");
    folders << home;
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dirs.isEmpty())
        dirs = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString& dir : dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        folders << dir;
    return folders;
}

namespace {

QStringList applicationFolders()
{
    QStringList folders = xdgDataFolders();
    for (QString& folder : folders)
        folder += QStringLiteral("/applications");
    return folders;
}

QHash<QString, QString> readDesktopEntry(const QString& path)
{
    return readDesktopEntryGroup(path, QStringLiteral("Desktop Entry"));
}

// A string value with its escapes (\s \n \t \r \\) resolved.
QString unescapeValue(const QString& value)
{
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (value[i] != QLatin1Char('\\') || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        // Only these escapes belong to the string level; any other (\" in a quoted Exec argument) is
        // left for the Exec quoting rules.
        const QChar next = value[++i];
        if (next == QLatin1Char('s'))
            out += QLatin1Char(' ');
        else if (next == QLatin1Char('n'))
            out += QLatin1Char('\n');
        else if (next == QLatin1Char('t'))
            out += QLatin1Char('\t');
        else if (next == QLatin1Char('r'))
            out += QLatin1Char('\r');
        else if (next == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        else
            out += QLatin1Char('\\') + next;
    }
    return out;
}

bool isTrue(const QString& value)
{
    return value == QLatin1String("true");
}

bool isShown(const QHash<QString, QString>& keys)
{
    if (keys.value(QStringLiteral("Type")) != QLatin1String("Application") || isTrue(keys.value(QStringLiteral("Hidden")))
        || isTrue(keys.value(QStringLiteral("NoDisplay"))) || keys.value(QStringLiteral("Exec")).isEmpty())
        return false;
    // An entry that passes every other check still stays hidden when its TryExec program cannot be
    // found.
    return isTryExecFound(keys.value(QStringLiteral("TryExec")));
}

}  // namespace

bool isTryExecFound(const QString& strTryExec)
{
    const QString tryExec = unescapeValue(strTryExec);
    // An absolute TryExec is looked for only in its own folder, under its file name; a bare name
    // is searched on PATH. An empty value passes.
    return tryExec.isEmpty()
           || !(tryExec.startsWith(QLatin1Char('/')) ? QStandardPaths::findExecutable(QFileInfo(tryExec).fileName(),
                                                                                        {QFileInfo(tryExec).path()})
                                                     : QStandardPaths::findExecutable(tryExec))
                   .isEmpty();
}

QStringList splitDesktopExec(const QString& strExec)
{
    const QString exec = unescapeValue(strExec);
    QStringList args;
    QString current;
    bool quoted = false;
    bool inArg = false;
    // Example: the value "\"/opt/My App/run\" --new %f" gives three arguments: /opt/My App/run,
    // --new and %f.
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                quoted = false;
            } else if (c == QLatin1Char('\\') && i + 1 < exec.size()) {
                current += exec[++i];
            } else {
                current += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
            // Marks the argument as begun, so a pair of empty quotes still yields an empty
            // argument.
            inArg = true;
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            if (inArg)
                args << current;
            current.clear();
            inArg = false;
        } else {
            current += c;
            inArg = true;
        }
    }
    // A quote left open makes the whole value ill formed.
    if (quoted)
        return {};
    if (inArg)
        args << current;
    return args;
}

QStringList desktopLaunchArguments(const DesktopApplication& app, const QList<QUrl>& sFiles)
{
    QStringList out;
    // The URL codes pass the URL fully encoded; the file codes pass a local path.
    auto fileArg = [](const QUrl& url, bool asUrl) { return asUrl ? url.toString(QUrl::FullyEncoded) : url.toLocalFile(); };
    for (const QString& arg : app.sExec) {
        // Only a whole argument of %F or %U spreads into one argument per file: ["gedit", "%U"]
        // with two files gives gedit and two URLs. With no files it adds nothing.
        if (arg == QLatin1String("%F") || arg == QLatin1String("%U")) {
            for (const QUrl& url : sFiles)
                out << fileArg(url, arg == QLatin1String("%U"));
            continue;
        }
        if (arg == QLatin1String("%i")) {
            if (!app.strIconName.isEmpty())
                out << QStringLiteral("--icon") << app.strIconName;
            continue;
        }
        QString expanded;
        bool keep = true;
        for (qsizetype i = 0; i < arg.size(); ++i) {
            if (arg[i] != QLatin1Char('%') || i + 1 == arg.size()) {
                expanded += arg[i];
                continue;
            }
            const QChar code = arg[++i];
            if (code == QLatin1Char('%'))
                expanded += QLatin1Char('%');
            else if (code == QLatin1Char('f') || code == QLatin1Char('u')) {
                // Without files, an argument that holds %f or %u is dropped whole, "--file=%f"
                // included.
                if (sFiles.isEmpty())
                    keep = false;
                else
                    expanded += fileArg(sFiles.first(), code == QLatin1Char('u'));
            } else if (code == QLatin1Char('c'))
                expanded += app.strName;
            // %d %D %n %N %v %m %k and %i inside an argument: dropped.
        }
        // An argument that began with a code and expanded to nothing, such as a lone %d, is
        // dropped. "--x=%d" stays as "--x=", and a '%' at the very end is kept as written.
        if (keep && !(expanded.isEmpty() && arg.startsWith(QLatin1Char('%'))))
            out << expanded;
    }
    return out;
}

QList<DesktopApplication> applicationsForMimeType(const QString& strMimeType)
{
    QMimeDatabase database;
    const QMimeType type = database.mimeTypeForName(strMimeType);
    // An unknown name is still searched for as given, but without aliases or ancestors.
    QStringList wanted{type.isValid() ? type.name() : strMimeType};
    if (type.isValid())
        wanted << type.aliases() << type.allAncestors();

    // Per wanted type in order, so that applications for the type itself come before those for its
    // ancestors (a text editor before "any file" tools).
    QList<QPair<int, DesktopApplication>> found;
    QSet<QString> seen;
    for (const QString& folder : applicationFolders()) {
        QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // The desktop id is the path below the folder with '/' made '-': kde/foo.desktop
            // becomes kde-foo.desktop.
            QString id = path.mid(folder.size() + 1);
            id.replace(QLatin1Char('/'), QLatin1Char('-'));
            // An entry in an earlier folder hides one of the same id later on, shown or not.
            if (seen.contains(id))
                continue;
            seen.insert(id);
            const QHash<QString, QString> keys = readDesktopEntry(path);
            if (!isShown(keys))
                continue;
            const QStringList types = keys.value(QStringLiteral("MimeType")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
            int rank = -1;
            // The rank is the index of the first wanted type the entry lists: 0 for the type
            // itself, larger numbers for aliases, then ancestors.
            for (int i = 0; i < wanted.size() && rank < 0; ++i)
                if (types.contains(wanted[i]))
                    rank = i;
            if (rank < 0)
                continue;
            DesktopApplication app;
            app.strId = id;
            app.strName = unescapeValue(keys.value(QStringLiteral("Name")));
            app.strIconName = keys.value(QStringLiteral("Icon"));
            app.sExec = splitDesktopExec(keys.value(QStringLiteral("Exec")));
            // An entry without a name or a usable Exec is left out, yet its id stays seen and
            // still hides later entries of that id.
            if (!app.sExec.isEmpty() && !app.strName.isEmpty())
                found.append({rank, app});
        }
    }
    // The sort is stable, so among entries of equal rank the folder and directory order is kept.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<DesktopApplication> apps;
    for (const auto& entry : found)
        apps << entry.second;
    return apps;
}

bool launchDesktopApplication(const DesktopApplication& app, const QList<QUrl>& sFiles)
{
    QStringList args = desktopLaunchArguments(app, sFiles);
    if (args.isEmpty())
        return false;
    // The first argument names the program; startQuietly looks up a name without '/' on PATH.
    const QString program = args.takeFirst();
    return platform::startQuietly(program, args);
}
