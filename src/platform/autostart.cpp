/*
 * Writes or removes the user's login autostart desktop entry under the generic config folder. The
 * executable path is escaped in two layers: first by the Exec key's quoting rules, then by
 * desktop-entry string escapes, which a reader undoes first. setStartAtLogin returns an empty
 * string on success and an error text otherwise.
 */
#include "platform/autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

namespace platform {

QString autostartEntryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/autostart/brambole.desktop");
}

QString desktopExecArgument(const QString& argument)
{
    // Field codes start with "%" anywhere on the line, quoted or not.
    QString text = argument;
    // Doubling each percent sign first keeps a path such as "a%fb" from being read as the %f field
    // code.
    text.replace(u'%', QLatin1String("%%"));
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`=");
    // An empty argument does not count as plain, so it is written as a pair of quotes instead of
    // vanishing from the line.
    const bool plain = !text.isEmpty() && std::none_of(text.begin(), text.end(), [](QChar c) {
        return reserved.contains(c);
    });
    QString exec = text;
    if (!plain) {
        exec = QStringLiteral("\"");
        for (QChar c : text) {
            // Inside double quotes only the quote, backtick, dollar and backslash need a backslash
            // in front.
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
                exec += u'\\';
            exec += c;
        }
        exec += u'"';
    }
    // The whole value is then a desktop-entry string, whose own escapes come first when it is read.
    return desktopStringValue(exec);
}

QString desktopStringValue(const QString& text)
{
    // Every backslash is written twice, and a line break cannot stand in a value.
    QString value = text;
    value.replace(u'\\', QLatin1String("\\\\"));
    value.replace(u'\n', QLatin1String("\\n"));
    value.replace(u'\t', QLatin1String("\\t"));
    value.replace(u'\r', QLatin1String("\\r"));
    return value;
}

QString autostartEntryText(const QString& executable)
{
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Brambole\n"
                          "Comment=Archive manager\n"
                          "Exec=%1\n"
                          "TryExec=%2\n"
                          "Icon=brambole\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(desktopExecArgument(executable), desktopStringValue(executable));
}

QString setStartAtLogin(bool on, const QString& executable)
{
    const QString path = autostartEntryPath();
    if (!on) {
        QFile entry(path);
        // An entry that is not there counts as success, so turning autostart off twice gives no
        // error.
        if (!entry.exists() || entry.remove())
            return {};
        return entry.errorString();
    }
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return QStringLiteral("cannot create %1").arg(QFileInfo(path).absolutePath());
    // QSaveFile writes to a temporary file and replaces the entry only on commit, so a failed
    // write leaves the previous entry as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return file.errorString();
    file.write(autostartEntryText(executable).toUtf8());
    if (!file.commit())
        return file.errorString();
    return {};
}

}  // namespace platform
