#pragma once

// Stands in for the desktop's file opener while it lives, and records what it was asked to open.

#include "platform/file_opener.h"

#include <QStringList>

class RecordingOpener : public platform::FileOpener {
public:
    // `answer` is what the stand-in tells: whether the desktop took the request.
    explicit RecordingOpener(bool answer = true) : m_answer(answer) { platform::setFileOpener(this); }
    ~RecordingOpener() override { platform::setFileOpener(nullptr); }
    bool openFile(const QString& path, const QString& = {}) override
    {
        opened.append(path);
        return m_answer;
    }
    QStringList opened;

private:
    bool m_answer;
};
