#include "services/engine_arguments.h"

#include <cstring>

Utf8Buffer convertToMutablePointerInt8(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    Utf8Buffer buffer(new char[size_t(utf8.size()) + 1]);
    std::memcpy(buffer.get(), utf8.constData(), size_t(utf8.size()));
    buffer[size_t(utf8.size())] = '\0';
    return buffer;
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
    std::vector<Utf8Buffer>().swap(m_strings);
    std::vector<char*>(1, nullptr).swap(m_pointers);
}
