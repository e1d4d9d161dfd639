#pragma once

#include "platform/access_query.h"

#include <QFileInfo>
#include <QString>

#include <utility>

namespace brambole::test {

// Refuses reading one path while it lives, as the kernel refuses a file of mode 000, or another user's,
// to anyone but root; any other right on an existing path is granted, as root has it.
class DenyReading : public platform::AccessQuery {
public:
    explicit DenyReading(QString path) : m_path(std::move(path)) { platform::setAccessQuery(this); }
    ~DenyReading() override { platform::setAccessQuery(nullptr); }
    DenyReading(const DenyReading&) = delete;
    DenyReading& operator=(const DenyReading&) = delete;
    bool allows(const QString& path, int rights) override
    {
        return !(path == m_path && (rights & MayRead)) && QFileInfo::exists(path);
    }

private:
    QString m_path;
};

}  // namespace brambole::test
