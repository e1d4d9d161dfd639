#pragma once

#include "platform/access_query.h"

#include <QStringList>

// Grants a fixed set of rights on every path and records the questions; installed while it lives.
class FakeAccessQuery : public platform::AccessQuery {
public:
    explicit FakeAccessQuery(int granted) : m_granted(granted) { platform::setAccessQuery(this); }
    ~FakeAccessQuery() override { platform::setAccessQuery(nullptr); }
    bool allows(const QString& path, int rights) override
    {
        asked.append(path);
        lastRights = rights;
        return (rights & ~m_granted) == 0;
    }
    QStringList asked;
    int lastRights = 0;

private:
    int m_granted;
};

inline constexpr int kAllRights =
    platform::AccessQuery::MayRead | platform::AccessQuery::MayWrite | platform::AccessQuery::MaySearch;
