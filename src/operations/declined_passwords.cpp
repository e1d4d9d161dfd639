/*
 * Every decline and every noted test raises one counter under one mutex, and a mark is simply the
 * counter's value then, so an event counts as "since" a mark only when its stamp is larger.
 * Declines are kept per cleaned path; only one tested password is held, and it is overwritten
 * whenever it is replaced, taken or wiped.
 */
#include "operations/declined_passwords.h"

#include "operations/password_store.h"

#include <QDir>

quint64 DeclinedPasswords::mark() const
{
    QMutexLocker lock(&m_mutex);
    return m_answers;
}

void DeclinedPasswords::noteDeclined(const QString& archivePath)
{
    if (archivePath.isEmpty())
        return;
    QMutexLocker lock(&m_mutex);
    // The stamp is the raised count, so any earlier mark is below it: with a mark of 4, this
    // decline stamps 5 and declinedSince answers true.
    m_lastDecline.insert(QDir::cleanPath(archivePath), ++m_answers);
}

bool DeclinedPasswords::declinedSince(const QString& archivePath, quint64 mark) const
{
    if (archivePath.isEmpty())
        return false;
    QMutexLocker lock(&m_mutex);
    return m_lastDecline.value(QDir::cleanPath(archivePath), 0) > mark;
}

void DeclinedPasswords::noteTested(const QString& archivePath, const QString& password)
{
    if (archivePath.isEmpty() || password.isEmpty())
        return;
    QMutexLocker lock(&m_mutex);
    // The previous password is overwritten before the new one is stored, rather than only
    // released.
    wipeTested();
    m_strTestedPath = QDir::cleanPath(archivePath);
    // A copy of its own, which the wipe overwrites without touching the caller's.
    m_strTestedPassword = QString(password.constData(), password.size());
    m_testedAt = ++m_answers;
}

QString DeclinedPasswords::takeTestedSince(const QString& archivePath, quint64 mark)
{
    QMutexLocker lock(&m_mutex);
    if (archivePath.isEmpty() || m_strTestedPassword.isEmpty() || m_testedAt <= mark
        || m_strTestedPath != QDir::cleanPath(archivePath))
        return {};
    // A copy of its own for the caller: the record's is overwritten.
    const QString taken(m_strTestedPassword.constData(), m_strTestedPassword.size());
    wipeTested();
    return taken;
}

void DeclinedPasswords::wipe()
{
    QMutexLocker lock(&m_mutex);
    wipeTested();
}

void DeclinedPasswords::wipeTested()
{
    wipeString(m_strTestedPassword);
    m_strTestedPath.clear();
    m_testedAt = 0;
}

DeclinedPasswords& g_sDeclinedPasswords()
{
    static DeclinedPasswords record;
    return record;
}
