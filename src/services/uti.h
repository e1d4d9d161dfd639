#pragma once

// A type identifier and the questions the shared MIME database answers about it: which type an
// extension, MIME type or pasteboard type stands for, its tags, conformance, description, declaration.
//
// Identifiers are MIME type names where the database has the type. The types it lacks come from a
// table of our own (services/uti_declared_types.inc): abstract types with reverse-domain identifiers
// (content, image, audio, archive, ...), each with the types it conforms to and the MIME types that
// conform to it (png is an image, mp3 audio, zip an archive), and a few reverse-domain names of MIME
// types (the Word formats). A tag that no known type carries gets a dynamic identifier ("dyn." + tag
// class + "=" + tag), so the constructors by tag always produce an identifier; `isDynamic` tells such
// identifiers apart.
// Pasteboard types here are MIME types (that is what the clipboard and drag and drop carry); the
// database knows no OS type codes, so those are always dynamic.
//
// Immutable once made; safe to share between threads. Nothing is cached: every question asks anew.

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class UTI {
public:
    enum class TagClass { fileExtension, mimeType, pbType, osType };

    static QString tagClassRawValue(TagClass tagClass);
    // Exact match, letter case included; no value for any other string.
    static std::optional<TagClass> tagClassFromRawValue(const QString& rawValue);

    explicit UTI(QString rawValue);

    UTI(TagClass tagClass, const QString& value, const UTI* conformingTo = nullptr);
    static UTI withExtension(const QString& value, const UTI* conformingTo = nullptr);
    static UTI withMimeType(const QString& value, const UTI* conformingTo = nullptr);
    static UTI withPBType(const QString& value, const UTI* conformingTo = nullptr);
    static UTI withOSType(const QString& value, const UTI* conformingTo = nullptr);

    // Every identifier for a tag, in the database's order; a dynamic one when no known type has it.
    static std::vector<UTI> utis(TagClass tagClass, const QString& value, const UTI* conformingTo = nullptr);

    const QString& rawValue() const { return m_rawValue; }

    std::optional<QString> tag(TagClass tagClass) const;
    std::optional<QString> fileExtension() const { return tag(TagClass::fileExtension); }
    std::optional<QString> mimeType() const { return tag(TagClass::mimeType); }
    std::optional<QString> pbType() const { return tag(TagClass::pbType); }
    std::optional<QString> osType() const { return tag(TagClass::osType); }
    QStringList tags(TagClass tagClass) const;

    // Whether this type is the other one or conforms to it (this first, the other second): MIME
    // inheritance, the table's own types and their parents, and the table's types that take a MIME type
    // in.
    bool conforms(const UTI& other) const;
    // Same type: aliases of one MIME type are equal; otherwise the identifiers must be equal.
    bool operator==(const UTI& other) const;

    std::optional<QString> description() const;
    // Identifier, parents, tags by class and description, as far as the database declares them.
    std::optional<QVariantMap> declaration() const;
    // The database's types are declared by no bundle: always no value.
    std::optional<QUrl> declaringBundleURL() const;
    bool isDynamic() const;

    // Well-known types, each made once on first use.
#define BRAMBOLE_UTI_CONSTANT(name, identifier) static const UTI& name();
#include "services/uti_constants.inc"
#undef BRAMBOLE_UTI_CONSTANT

private:
    QString m_rawValue;
};

// Four-character OS type codes.
QString osTypeString(std::uint32_t code);
std::uint32_t osTypeFromString(const QString& text);
