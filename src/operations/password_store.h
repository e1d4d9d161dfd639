#pragma once

#include <QHash>
#include <QMutex>
#include <QString>

// The passwords with which archives were last listed successfully, offered first the next time the
// same archive is listed. Kept in memory only, never saved, and wiped (characters overwritten, then
// dropped) when the application quits.
class RememberedPasswords {
public:
    // The remembered password of the archive; empty when there is none.
    QString lookup(const QString& archivePath) const;
    // Remembers the password for the archive, replacing (and wiping) an earlier one.
    void remember(const QString& archivePath, const QString& password);
    // Overwrites every remembered password and forgets them all.
    void wipe();
    bool isEmpty() const;

private:
    mutable QMutex m_mutex;
    QHash<QString, QString> m_passwords;
};

// The one store of the run. Its wipe is tied to the application's quit.
RememberedPasswords& g_sFilePasswordDictionary();

// Overwrites the characters of a string that held a secret before it is released.
void wipeString(QString& text);
