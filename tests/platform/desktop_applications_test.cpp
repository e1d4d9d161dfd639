/*
 * Tests the handling of desktop entries. splitDesktopExec turns an Exec string into an argument
 * list, desktopLaunchArguments expands its field codes against the chosen files, and
 * applicationsForMimeType finds the shown entries for a MIME type, nearest type first. The second
 * test writes its own entries into the user's data location and looks only at those.
 */
#include "platform/desktop_applications.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <gtest/gtest.h>

TEST(DesktopApplications, ExecLinesSplitAndExpandIntoArgumentLists)
{
    struct Split {
        QString exec;
        QStringList args;
    };
    // Double quotes group words, and a backslash escapes a quote inside them. An unterminated
    // quote yields an empty list rather than a partial split.
    const Split splits[] = {
        {"gedit %U", {"gedit", "%U"}},
        {"\"/opt/My App/bin/app\" --new-window %f", {"/opt/My App/bin/app", "--new-window", "%f"}},
        {"sh -c \"echo \\\"hi\\\"\" %F", {"sh", "-c", "echo \"hi\"", "%F"}},
        {"broken \"quote", {}},
    };
    for (const Split& s : splits) {
        SCOPED_TRACE(s.exec.toStdString());
        EXPECT_EQ(splitDesktopExec(s.exec), s.args);
    }

    // A file name is one argument whatever it holds: no shell ever sees it.
    const QList<QUrl> files{QUrl::fromLocalFile("/d/a b;$(rm -rf ~).txt"), QUrl::fromLocalFile("/d/c.txt")};
    struct Launch {
        QStringList exec;
        QStringList args;
    };
    // %f takes the first file's path, %F every path, and %U every file as a percent-encoded URL.
    // %c gives the entry's name and %% a literal percent sign. %k yields nothing, and %i becomes
    // --icon followed by the icon name.
    const Launch launches[] = {
        {{"viewer", "%f"}, {"viewer", "/d/a b;$(rm -rf ~).txt"}},
        {{"viewer", "%F"}, {"viewer", "/d/a b;$(rm -rf ~).txt", "/d/c.txt"}},
        {{"viewer", "--title=%c", "%U"},
         {"viewer", "--title=Viewer", "file:///d/a%20b;$(rm%20-rf%20~).txt", "file:///d/c.txt"}},
        {{"viewer", "100%%", "%k", "%i"}, {"viewer", "100%", "--icon", "viewer-icon"}},
        {{"viewer"}, {"viewer"}},
    };
    for (const Launch& l : launches) {
        SCOPED_TRACE(l.exec.join(u' ').toStdString());
        DesktopApplication app;
        app.strName = "Viewer";
        app.strIconName = "viewer-icon";
        app.sExec = l.exec;
        EXPECT_EQ(desktopLaunchArguments(app, files), l.args);
    }
}

TEST(DesktopApplications, EntriesForATypeOrItsAncestorsThatAreShown)
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    QDir().mkpath(data + "/applications/vendor");
    // ASSERT_TRUE inside the lambda returns only from the lambda, so a failed open skips that
    // write without ending the test.
    auto write = [&](const QString& name, const QByteArray& text) {
        QFile f(data + "/applications/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write("editor.desktop", "[Desktop Entry]\nType=Application\nName=Editor\nName[de]=Bearbeiter\n"
                            "Exec=editor %F\nMimeType=text/plain;\n");
    write("hexview.desktop", "[Desktop Entry]\nType=Application\nName=Hex\nExec=hex %f\n"
                             "MimeType=application/octet-stream;\n");
    // Hidden is marked NoDisplay, and Gone's TryExec names a program that does not exist. Neither
    // is expected in any result.
    write("hidden.desktop", "[Desktop Entry]\nType=Application\nName=Hidden\nNoDisplay=true\nExec=h %f\n"
                            "MimeType=text/plain;\n");
    // An entry in a subfolder gets an id that joins the folder and file name with a dash, as the
    // image/png check expects.
    write("vendor/img.desktop", "[Desktop Entry]\nType=Application\nName=Images\nExec=img %f\nMimeType=image/png;\n");
    write("gone.desktop", "[Desktop Entry]\nType=Application\nName=Gone\nTryExec=/nonexistent/gone\nExec=gone %f\n"
                          "MimeType=text/plain;\n");

    // The machine's own entries may be listed too: only ours are looked at.
    const QStringList ours{"Editor", "Hex", "Hidden", "Images", "Gone"};
    // Keeps only the entries written here, paired with their ids, in the order the lookup returns
    // them.
    auto offered = [&](const QString& type) {
        QStringList names;
        for (const DesktopApplication& app : applicationsForMimeType(type))
            if (ours.contains(app.strName))
                names << app.strName + u'=' + app.strId;
        return names;
    };
    // A C source is text (by inheritance) and, like every file, octet-stream: nearest first.
    EXPECT_EQ(offered("text/x-csrc"), (QStringList{"Editor=editor.desktop", "Hex=hexview.desktop"}));
    // A PNG image is not text, so Editor is absent, and only Images and the octet-stream entry Hex
    // are offered, Images first.
    EXPECT_EQ(offered("image/png"), (QStringList{"Images=vendor-img.desktop", "Hex=hexview.desktop"}));
}
