#include "services/engine_arguments.h"

#include <cstring>
#include <string.h>

namespace {

// Argument strings may hold a password: their bytes are cleared before the memory goes back.
void wipe(char* bytes, size_t size)
{
    ::explicit_bzero(bytes, size);
}

}  // namespace

Utf8Buffer convertToMutablePointerInt8(const QString& text)
{
    QByteArray utf8 = text.toUtf8();
    Utf8Buffer buffer(new char[size_t(utf8.size()) + 1]);
    std::memcpy(buffer.get(), utf8.constData(), size_t(utf8.size()));
    buffer[size_t(utf8.size())] = '\0';
    wipe(utf8.data(), size_t(utf8.size()));
    return buffer;
}

void freeMutablePointerInt8(Utf8Buffer& pPoint)
{
    if (!pPoint)
        return;
    wipe(pPoint.get(), std::strlen(pPoint.get()));
    pPoint.reset();
}

void ArgumentVector::append(const QStringList& values)
{
    if (!m_pointers.empty())
        m_pointers.pop_back();  // the closing null (absent in a moved-from vector)
    for (const QString& value : values) {
        m_strings.push_back(convertToMutablePointerInt8(value));
        m_pointers.push_back(m_strings.back().get());
    }
    m_pointers.push_back(nullptr);
}

void ArgumentVector::clear()
{
    for (Utf8Buffer& text : m_strings)
        freeMutablePointerInt8(text);
    std::vector<Utf8Buffer>().swap(m_strings);
    std::vector<char*>(1, nullptr).swap(m_pointers);
}
