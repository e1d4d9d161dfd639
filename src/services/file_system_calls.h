#pragma once

// Small wrappers over the POSIX calls that the file services share. Internal to the services
// layer; callers above use the global* functions.

#include <QByteArray>
#include <QString>

#include <string>
#include <unistd.h>
#include <vector>

namespace services::fs {

QByteArray nativePath(const QString& path);

// Owns a file descriptor and closes it.
class UniqueFd {
public:
    explicit UniqueFd(int fd = -1) : m_fd(fd) {}
    ~UniqueFd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    UniqueFd(UniqueFd&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    UniqueFd& operator=(UniqueFd&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_fd = other.m_fd;
            other.m_fd = -1;
        }
        return *this;
    }
    int get() const { return m_fd; }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

// The cleaned form of a path: "." and ".." resolved as text, no repeated or trailing "/".
QString cleanPath(const QString& path);

// Something is at the path, a link counting as itself (a dangling link is there).
bool entryExists(const QString& path);

// The description of an errno value.
QString errorText(int error);

// One diagnostic line on standard output.
void printLine(const QString& line);

// Removes the item at the path; a folder with everything in it. Links are removed and never
// followed, at any depth, and one folder is held open at a time (posix/tree_removal.h). Returns 0 or
// the first errno met; removal goes on past failures.
int removeItem(const QString& path);

// Removes everything inside the folder at the path and keeps the folder; the path itself must
// be a folder, not a link to one. `listed` tells whether there was a folder to open. Returns 0
// or the first errno met while removing.
int removeContents(const QString& path, bool* listed);

}  // namespace services::fs
