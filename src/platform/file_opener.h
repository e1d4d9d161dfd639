#pragma once

#include <QString>

namespace platform {

// Hands a local file to the application the desktop associates with it.
class FileOpener {
public:
    virtual ~FileOpener() = default;

    // True when the desktop accepted the request; what the other application does is its own. GUI
    // thread. While the desktop still works at an earlier request for the same file, no second one is
    // made (true: that one stands for this one too). A failure is told naming `shownName`, or the path
    // where that is empty.
    virtual bool openFile(const QString& path, const QString& shownName = {}) = 0;
};

FileOpener& fileOpener();

// Installs a replacement (tests); nullptr restores the desktop's opener. The caller keeps ownership.
void setFileOpener(FileOpener* replacement);

}  // namespace platform
