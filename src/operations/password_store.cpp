/*
 * Keeps remembered archive passwords in a mutex-guarded hash and overwrites each value's
 * characters before it is replaced or dropped. One store for the whole process is made on the
 * first call and wiped when the application quits.
 */
#include "operations/password_store.h"

#include <QCoreApplication>

void wipeString(QString& text)
{
    // Detached first, so that the overwrite reaches this string's own buffer and no shared copy
    // is left with the secret.
    text.detach();
    text.fill(QChar(u'\0'));
    text.clear();
}

QString RememberedPasswords::lookup(const QString& archivePath) const
{
    QMutexLocker lock(&m_mutex);
    return m_passwords.value(archivePath);
}

void RememberedPasswords::remember(const QString& archivePath, const QString& password)
{
    QMutexLocker lock(&m_mutex);
    auto it = m_passwords.find(archivePath);
    if (it != m_passwords.end()) {
        // The old password is overwritten before the new one takes its place, so it is not left in
        // the freed buffer.
        wipeString(*it);
        *it = password;
    } else {
        m_passwords.insert(archivePath, password);
    }
}

void RememberedPasswords::wipe()
{
    QMutexLocker lock(&m_mutex);
    for (auto it = m_passwords.begin(); it != m_passwords.end(); ++it)
        wipeString(*it);
    m_passwords.clear();
}

bool RememberedPasswords::isEmpty() const
{
    QMutexLocker lock(&m_mutex);
    return m_passwords.isEmpty();
}

RememberedPasswords& g_sFilePasswordDictionary()
{
    // Made once and never deleted; the quit hook is connected only if an application exists at
    // this first call.
    static RememberedPasswords* const store = [] {
        auto* s = new RememberedPasswords;
        if (auto* app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, [s] { s->wipe(); });
        return s;
    }();
    return *store;
}
