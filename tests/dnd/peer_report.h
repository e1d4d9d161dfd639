#pragma once

// What the drag-and-drop peer programs tell the end-to-end script: one line per event on stdout,
// flushed at once, since the script reads the lines while the program runs.

#include <QString>
#include <QTimer>
#include <QWidget>

#include <cstdio>

inline void say(const QString& line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

// "READY x y w h": the window's frame in screen coordinates, once the window system has had a turn
// to map it. Called from the window's showEvent.
inline void announceShown(QWidget* window)
{
    QTimer::singleShot(200, window, [window] {
        const QRect r = window->frameGeometry();
        say(QStringLiteral("READY %1 %2 %3 %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()));
    });
}
