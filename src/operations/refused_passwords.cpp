/*
 * Keeps a SHA-256 digest of each refused password combined with its problem lines, and reports
 * when the same pair is seen again.
 */
#include "operations/refused_passwords.h"

#include <QCryptographicHash>

#include <cstring>

bool RefusedPasswords::refusedAgain(const QString& password, const ItemProblems& problems)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray secret = password.toUtf8();
    hash.addData(secret);
    // The copy held the password: overwritten before it is released.
    std::memset(secret.data(), 0, size_t(secret.size()));
    // A zero byte separates the password from the problem lines before both go into one digest.
    hash.addData(QByteArrayView("\0", 1));
    hash.addData(problems.lines().join(u'\n').toUtf8());
    const QByteArray digest = hash.result();
    if (m_digests.contains(digest))
        return true;
    m_digests.insert(digest);
    return false;
}
