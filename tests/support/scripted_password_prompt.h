#pragma once

#include "platform/password_prompt.h"

#include <QMutex>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace brambole::test {

// Answers password prompts from a script: each entry is (confirmed, password). An exhausted script
// answers "cancelled". Called on the engine worker.
class ScriptedPrompt : public platform::PasswordPrompt {
public:
    void script(std::vector<std::pair<bool, QString>> answers)
    {
        QMutexLocker lock(&m_mutex);
        m_answers = std::move(answers);
        m_asked = 0;
        m_messages.clear();
    }

    bool askPassword(QString& password, const QString& message) override
    {
        QMutexLocker lock(&m_mutex);
        ++m_asked;
        m_messages.append(message);
        if (m_answers.empty()) {
            password.clear();
            return false;
        }
        auto [confirmed, text] = m_answers.front();
        m_answers.erase(m_answers.begin());
        password = confirmed ? text : QString();
        return confirmed;
    }

    int asked() const
    {
        QMutexLocker lock(&m_mutex);
        return m_asked;
    }
    // What each prompt said in place of the usual request ("" for the usual one), in order.
    QStringList messages() const
    {
        QMutexLocker lock(&m_mutex);
        return m_messages;
    }

private:
    mutable QMutex m_mutex;
    std::vector<std::pair<bool, QString>> m_answers;
    int m_asked = 0;
    QStringList m_messages;
};

}  // namespace brambole::test
