#pragma once

#include <QHash>
#include <QMutex>
#include <QString>

// The archives whose password window the user cancelled. One Cancel ends the asking for that archive at
// that moment: a request that was already waiting when it came (a preview held back while a menu's
// command asked) does not put the same window up again at once, which would read as a Cancel that did
// not work. A request the user makes afterwards asks as ever. Only paths are kept, never a password.
class DeclinedPasswords {
public:
    // A mark of the present moment, for declinedSince.
    quint64 mark() const;
    // The user cancelled the password window for the archive.
    void noteDeclined(const QString& archivePath);
    // Whether a password window for the archive (the same cleaned path) was cancelled after the mark.
    bool declinedSince(const QString& archivePath, quint64 mark) const;

private:
    mutable QMutex m_mutex;
    quint64 m_declines = 0;
    QHash<QString, quint64> m_lastDecline;  // the count of declines once the archive's last was noted
};

// The one record of the run. The password windows are answered on the engine's worker, the marks are
// read on the GUI thread.
DeclinedPasswords& g_sDeclinedPasswords();
