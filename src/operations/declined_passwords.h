#pragma once

#include <QHash>
#include <QMutex>
#include <QString>

// The archives whose password window the user cancelled. One Cancel ends the asking for that archive at
// that moment: a request that was already waiting when it came (a preview held back while a menu's
// command asked) does not put the same window up again at once, which would read as a Cancel that did
// not work. A request the user makes afterwards asks as ever. Only paths are kept for that.
//
// Likewise a password the user gave a test, which the engine took: a test remembers no password for
// later listings, but the preview of that archive that was already waiting when it was given lists with
// it instead of putting a second window up over the test's report. Only the last such password is kept,
// until it is taken or the application quits.
class DeclinedPasswords {
public:
    // A mark of the present moment, for declinedSince and takeTestedSince.
    quint64 mark() const;
    // The user cancelled the password window for the archive.
    void noteDeclined(const QString& archivePath);
    // Whether a password window for the archive (the same cleaned path) was cancelled after the mark.
    bool declinedSince(const QString& archivePath, quint64 mark) const;
    // A test of the archive passed with the password the user gave it.
    void noteTested(const QString& archivePath, const QString& password);
    // The password a test of the archive passed with after the mark, once: it leaves the record. Empty
    // when there is none.
    QString takeTestedSince(const QString& archivePath, quint64 mark);
    // Overwrites and forgets the kept password (at quit).
    void wipe();

private:
    void wipeTested();

    mutable QMutex m_mutex;
    quint64 m_answers = 0;  // cancelled windows and passed tests, counted for the marks
    QHash<QString, quint64> m_lastDecline;  // the count once the archive's last decline was noted
    QString m_strTestedPath;
    QString m_strTestedPassword;
    quint64 m_testedAt = 0;
};

// The one record of the run. The password windows are answered on the engine's worker, the marks are
// read on the GUI thread.
DeclinedPasswords& g_sDeclinedPasswords();
