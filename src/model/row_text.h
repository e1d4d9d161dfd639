#pragma once

#include <QSharedData>
#include <QString>

#include <string>

// A text a row holds by one pointer: an empty text takes no memory and copies share one buffer.
// Rows keep their dates and comment in it: most rows have no comment and no second or third date, and
// the rows of one listing share a handful of date texts. A text, once made, never changes; assigning
// replaces it.
class RowText {
public:
    RowText() = default;
    RowText(const QString& text);  // implicit: fields are assigned texts

    const QString& toString() const;
    operator const QString&() const { return toString(); }

    bool isEmpty() const { return !m_data; }
    void clear() { m_data.reset(); }
    std::string toStdString() const { return toString().toStdString(); }
    // Whether both hold the same buffer (a shared copy), not whether the texts are equal.
    bool sharesWith(const RowText& other) const { return m_data == other.m_data; }

private:
    struct Data : QSharedData {
        explicit Data(const QString& text) : text(text) {}
        const QString text;
    };
    QExplicitlySharedDataPointer<const Data> m_data;
};
