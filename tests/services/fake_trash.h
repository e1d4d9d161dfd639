#pragma once

#include "platform/trash.h"

#include <QStringList>

// A Trash that records what it was given and answers with a fixed result; installed while it lives.
class FakeTrash : public platform::Trash {
public:
    explicit FakeTrash(bool accepts) : m_accepts(accepts) { platform::setTrash(this); }
    ~FakeTrash() override { platform::setTrash(nullptr); }
    bool moveToTrash(const QString& path, QString* errorText) override
    {
        given.append(path);
        if (!m_accepts && errorText)
            *errorText = QStringLiteral("the fake Trash refuses ") + path;
        return m_accepts;
    }
    QStringList given;

private:
    bool m_accepts;
};
