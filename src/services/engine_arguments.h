#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// Strings handed to the engine's C entry points (ZipExecuteCommand, LunzipMain, the list hook): newly
// allocated, writable, NUL-terminated UTF-8 copies. The engine writes into them (it masks the characters of
// a password argument in place), so a vector serves exactly one command: build a fresh one for every call
// and let it go when the call has returned.

// A writable NUL-terminated UTF-8 copy of a string; capacity is exactly its UTF-8 length plus one.
using Utf8Buffer = std::unique_ptr<char[]>;
Utf8Buffer convertToMutablePointerInt8(const QString& text);
// Clears the characters (an argument may be a password) and releases the copy; the buffer is left empty.
void freeMutablePointerInt8(Utf8Buffer& pPoint);

// An argument vector that owns its strings. data() is the argv a C entry point takes; count() is its argc.
// data()[count()] is a null pointer, as in a process's argv, but it is not counted.
class ArgumentVector
{
public:
    ArgumentVector() { m_pointers.push_back(nullptr); }
    explicit ArgumentVector(const QStringList& values) : ArgumentVector() { append(values); }
    ~ArgumentVector() { clear(); }

    ArgumentVector(const ArgumentVector&) = delete;
    ArgumentVector& operator=(const ArgumentVector&) = delete;
    ArgumentVector(ArgumentVector&&) = default;
    ArgumentVector& operator=(ArgumentVector&&) = default;

    // Appends one copy per string, in order, behind the entries already held.
    void append(const QStringList& values);
    // Clears and releases every string and empties the vector (capacity not kept); the
    // destructor does the same.
    void clear();

    int count() const { return int(m_strings.size()); }
    bool isEmpty() const { return m_strings.empty(); }
    char** data() { return m_pointers.data(); }
    const char* at(int i) const { return m_strings.at(size_t(i)).get(); }

private:
    std::vector<Utf8Buffer> m_strings;
    std::vector<char*> m_pointers;  // m_strings' pointers and a closing null
};

// The named forms the operations use: append the strings of a list to a vector, release a vector.
inline void convertToUnsafeMutablePointer(const QStringList& values, ArgumentVector& vector) { vector.append(values); }
inline void freeUnsafeMutablePointer(ArgumentVector& vector) { vector.clear(); }
