#pragma once

#include "model/item_problems.h"

#include <QByteArray>
#include <QSet>
#include <QString>

// The passwords an archive refused during one operation, each with the way it failed. Where a format
// cannot tell a wrong password from damage (a 7z whose names are not encrypted fails a damaged item's
// data under the right password just as under a wrong one) the engine reports every attempt as a
// password fault, and the question would come back without end: the same password refused the same
// way a second time ends the asking, and the outcome says the password is wrong or the archive is
// damaged. Only digests are kept, never a password.
class RefusedPasswords {
public:
    // Notes an attempt with `password` that the engine refused with `problems`. True when that password
    // was refused the same way before.
    bool refusedAgain(const QString& password, const ItemProblems& problems);

private:
    QSet<QByteArray> m_digests;
};
