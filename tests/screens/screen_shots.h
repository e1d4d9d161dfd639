#pragma once

// Shared by the screen tours: where the PNGs go, and one shot of the whole screen.

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QString>
#include <QTest>

#include <cstdio>

namespace screens {

inline QString& outputFolder()
{
    static QString folder;
    return folder;
}

// Takes the folder from the command line; false (usage) without one.
inline bool setOutputFolder(int argc, char* argv[])
{
    if (argc < 2)
        return false;
    outputFolder() = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(outputFolder());
    return true;
}

// Lets the screen settle, then saves it as NAME.png and says so.
inline void shoot(const char* name)
{
    QTest::qWait(400);
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
    shot.save(outputFolder() + u'/' + QLatin1String(name) + QStringLiteral(".png"));
    std::printf("%s\n", name);
    std::fflush(stdout);
}

}  // namespace screens
