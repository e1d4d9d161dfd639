/*
 * Answers type-identifier questions by combining the shared MIME database with a compiled-in table
 * of declared types. An identifier resolves either through knownType (a MIME name, an alias, or a
 * table entry that names a MIME type) or through abstractType (a table entry with no MIME type).
 * An identifier that resolves through neither has no tags, description or declaration unless it is
 * dynamic. Lookups by tag go through typesForTag, are filtered by optional conformance, and fall
 * back to a "dyn." identifier whose percent-encoded tag tags() decodes back. Conformance recurses
 * through MIME inheritance, the abstract types' member rules and their parent lists, up to a depth
 * bound.
 */
#include "services/uti.h"

#include <QMimeDatabase>

#include <array>
#include <utility>

namespace {

// tagClassRawValue and tagClassFromRawValue scan this table in opposite directions, and
// declaration() uses its strings as the keys of a tag specification.
constexpr std::array<std::pair<UTI::TagClass, const char*>, 4> kTagClasses = {{
    {UTI::TagClass::fileExtension, "public.filename-extension"},
    {UTI::TagClass::mimeType, "public.mime-type"},
    {UTI::TagClass::pbType, "com.apple.nspboard-type"},
    {UTI::TagClass::osType, "com.apple.ostype"},
}};

// isDynamic and tags() test for this as a case-sensitive prefix of the raw value.
const QString kDynamicPrefix = QStringLiteral("dyn.");

// One row of the declared-type table; every field is Latin-1 text, and the two list fields are
// space-separated and split by words().
struct DeclaredType {
    const char* identifier;
    const char* mime;  // the MIME type the identifier names; none for an abstract type
    const char* description;
    // Identifiers of the types this one conforms to; read only for entries without a MIME type
    // (conformance and declaration of abstract types).
    const char* conformsTo;
    const char* members;
};

// Each BRAMBOLE_DECLARED_TYPE line of the included file expands to one initializer, in file order.
constexpr DeclaredType kDeclaredTypes[] = {
#define BRAMBOLE_DECLARED_TYPE(identifier, mime, description, conformsTo, members) \
    {identifier, mime, description, conformsTo, members},
#include "services/uti_declared_types.inc"
#undef BRAMBOLE_DECLARED_TYPE
};

// Linear scan with an exact, case-sensitive comparison; the first equal row wins.
const DeclaredType* declaredType(const QString& identifier)
{
    for (const DeclaredType& type : kDeclaredTypes) {
        if (identifier == QLatin1String(type.identifier))
            return &type;
    }
    return nullptr;
}

QStringList words(const char* list)
{
    // SkipEmptyParts drops the empty pieces that doubled, leading or trailing spaces would
    // otherwise give.
    return QString::fromLatin1(list).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The database's type an identifier names: its MIME name, an alias, or an identifier of the table that
// names a MIME type. None for the table's abstract types and for unknown identifiers.
QMimeType knownType(const QString& identifier)
{
    // An empty identifier never names a type.
    if (identifier.isEmpty())
        return {};
    QString name = identifier;
    // A table entry takes precedence over the database: its MIME name replaces the identifier, and
    // an entry without one is abstract and so has no database type.
    if (const DeclaredType* declared = declaredType(identifier)) {
        if (!declared->mime)
            return {};
        name = QString::fromLatin1(declared->mime);
    }
    // mimeTypeForName also resolves an alias to the type it stands for; an invalid result is
    // returned as a default QMimeType.
    const QMimeType type = QMimeDatabase().mimeTypeForName(name);
    return type.isValid() ? type : QMimeType();
}

// An abstract type of the table's own (image, audio, archive, ...).
const DeclaredType* abstractType(const QString& identifier)
{
    const DeclaredType* declared = declaredType(identifier);
    return declared && !declared->mime ? declared : nullptr;
}

// The one spelling of a type: the MIME name for the database's types, the identifier otherwise.
QString canonicalIdentifier(const QString& identifier)
{
    // Aliases and table identifiers that name a MIME type collapse to that type's name, so two
    // spellings of one type compare equal as strings.
    const QMimeType type = knownType(identifier);
    return type.isValid() ? type.name() : identifier;
}

// Whether the abstract type takes the MIME type in, by one of its member rules applied to the type or
// to a type it inherits from.
bool isMember(const DeclaredType& abstract, const QMimeType& type)
{
    const QStringList rules = words(abstract.members);
    if (rules.isEmpty())
        return false;
    const QMimeDatabase database;
    // The type's own name comes first, then all its ancestors, so a rule that matches a parent
    // also takes the child in.
    const QStringList lineage = QStringList{type.name()} + type.allAncestors();
    for (const QString& rule : rules) {
        for (const QString& name : lineage) {
            // "*" takes in every type that reached this point; any other plain rule must equal a
            // name exactly.
            if (rule == QLatin1String("*") || name == rule)
                return true;
            if (rule.endsWith(QLatin1String("/*")) && name.startsWith(rule.chopped(1)))
                return true;
            // mid(5) skips the five characters of "icon:"; each name of the lineage is looked up
            // again to read its generic icon name.
            if (rule.startsWith(QLatin1String("icon:")) &&
                database.mimeTypeForName(name).genericIconName() == rule.mid(5))
                return true;
        }
    }
    return false;
}

// The table is a few levels deep; the bound only guards against a loop written into it.
constexpr int kMaxConformanceDepth = 16;

// depth counts recursive steps and is checked first, so a cycle in the table ends as "does not
// conform" instead of recursing without end.
bool conformsTo(const QString& identifier, const QString& other, int depth)
{
    if (depth > kMaxConformanceDepth)
        return false;
    // Equal canonical spellings conform in every case, including two unknown identifiers that are
    // the same string.
    if (canonicalIdentifier(identifier) == canonicalIdentifier(other))
        return true;
    // A database type never reaches the abstract branch below, because the table's abstract
    // entries yield no valid knownType.
    if (const QMimeType type = knownType(identifier); type.isValid()) {
        const QMimeType otherType = knownType(other);
        if (otherType.isValid() && type.inherits(otherType.name()))
            return true;
        // Through the abstract types that take it in (png is an image, an image is content, ...).
        for (const DeclaredType& abstract : kDeclaredTypes) {
            // Each abstract type that takes the type in becomes one step; the recursive call then
            // climbs that abstract type's own parent list.
            if (!abstract.mime && isMember(abstract, type) &&
                conformsTo(QString::fromLatin1(abstract.identifier), other, depth + 1))
                return true;
        }
        return false;
    }
    // An identifier that is neither a database type nor an abstract type conforms only to itself,
    // by the canonical check above.
    if (const DeclaredType* abstract = abstractType(identifier)) {
        for (const QString& parent : words(abstract->conformsTo)) {
            if (conformsTo(parent, other, depth + 1))
                return true;
        }
    }
    return false;
}

QString dynamicIdentifier(UTI::TagClass tagClass, const QString& tag)
{
    // QUrl::toPercentEncoding encodes the UTF-8 bytes of the tag, so an extension tag "a b"
    // becomes "dyn.public.filename-extension=a%20b", which tags() decodes back.
    return kDynamicPrefix + UTI::tagClassRawValue(tagClass) + QLatin1Char('=') +
           QString::fromLatin1(QUrl::toPercentEncoding(tag));
}

// The database's types that carry a tag of a class, in its order.
QList<QMimeType> typesForTag(UTI::TagClass tagClass, const QString& tag)
{
    // With no types, utis falls back to a dynamic identifier.
    if (tag.isEmpty())
        return {};
    switch (tagClass) {
    case UTI::TagClass::fileExtension:
        // An extension with "/" cannot be a bare suffix; otherwise the dummy file name "x." plus
        // the tag lets the database match its glob patterns, possibly to several types.
        if (tag.contains(QLatin1Char('/')))
            return {};
        return QMimeDatabase().mimeTypesForFileName(QStringLiteral("x.") + tag);
    case UTI::TagClass::mimeType:
    // Pasteboard tags are taken as MIME names, so both classes are looked up alike, aliases
    // included.
    case UTI::TagClass::pbType: {
        const QMimeType type = QMimeDatabase().mimeTypeForName(tag);
        return type.isValid() ? QList<QMimeType>{type} : QList<QMimeType>{};
    }
    case UTI::TagClass::osType:
        // The database has no OS type codes, so these tags always end in a dynamic identifier.
        return {};
    }
    return {};
}

bool conformsToOptional(const QMimeType& type, const UTI* conformingTo)
{
    // With no filter every type passes.
    return !conformingTo || conformsTo(type.name(), conformingTo->rawValue(), 0);
}

}  // namespace

QString UTI::tagClassRawValue(TagClass tagClass)
{
    // A value outside the enum's four gives an empty string.
    for (const auto& [value, raw] : kTagClasses) {
        if (value == tagClass)
            return QString::fromLatin1(raw);
    }
    return {};
}

std::optional<UTI::TagClass> UTI::tagClassFromRawValue(const QString& rawValue)
{
    for (const auto& [value, raw] : kTagClasses) {
        if (rawValue == QLatin1String(raw))
            return value;
    }
    return std::nullopt;
}

// The raw value is stored as given; nothing checks that it names a type.
UTI::UTI(QString rawValue) : m_rawValue(std::move(rawValue)) {}

// front() always exists, since utis adds a dynamic identifier whenever nothing else qualifies.
UTI::UTI(TagClass tagClass, const QString& value, const UTI* conformingTo)
    : m_rawValue(utis(tagClass, value, conformingTo).front().rawValue())
{
}

UTI UTI::withExtension(const QString& value, const UTI* conformingTo)
{
    return UTI(TagClass::fileExtension, value, conformingTo);
}

UTI UTI::withMimeType(const QString& value, const UTI* conformingTo)
{
    return UTI(TagClass::mimeType, value, conformingTo);
}

UTI UTI::withPBType(const QString& value, const UTI* conformingTo)
{
    return UTI(TagClass::pbType, value, conformingTo);
}

UTI UTI::withOSType(const QString& value, const UTI* conformingTo)
{
    return UTI(TagClass::osType, value, conformingTo);
}

std::vector<UTI> UTI::utis(TagClass tagClass, const QString& value, const UTI* conformingTo)
{
    std::vector<UTI> result;
    // The database's order is kept, so the first result is its first match.
    for (const QMimeType& type : typesForTag(tagClass, value)) {
        if (conformsToOptional(type, conformingTo))
            result.emplace_back(type.name());
    }
    // The fallback also applies when types carry the tag but the conformance filter dropped them
    // all.
    if (result.empty())
        result.emplace_back(dynamicIdentifier(tagClass, value));
    return result;
}

std::optional<QString> UTI::tag(TagClass tagClass) const
{
    const QStringList all = tags(tagClass);
    if (all.isEmpty())
        return std::nullopt;
    // For extensions the database's preferred suffix wins over the first listed one; an invalid
    // type has none, so dynamic identifiers fall through.
    if (tagClass == TagClass::fileExtension) {
        const QString preferred = knownType(m_rawValue).preferredSuffix();
        if (!preferred.isEmpty())
            return preferred;
    }
    return all.first();
}

QStringList UTI::tags(TagClass tagClass) const
{
    // A dynamic identifier carries one tag, for the class in its prefix only:
    // "dyn.public.mime-type=x" asked for extensions gives nothing.
    if (isDynamic()) {
        const QString prefix = kDynamicPrefix + tagClassRawValue(tagClass) + QLatin1Char('=');
        if (!m_rawValue.startsWith(prefix))
            return {};
        return {QUrl::fromPercentEncoding(m_rawValue.mid(prefix.size()).toLatin1())};
    }
    // Abstract and unknown identifiers have no tags.
    const QMimeType type = knownType(m_rawValue);
    if (!type.isValid())
        return {};
    switch (tagClass) {
    case TagClass::fileExtension:
        return type.suffixes();
    case TagClass::mimeType:
        // The canonical name comes first, so tag(mimeType) returns it rather than an alias.
        return QStringList{type.name()} + type.aliases();
    case TagClass::pbType:
        return {type.name()};
    case TagClass::osType:
        return {};
    }
    return {};
}

bool UTI::conforms(const UTI& other) const
{
    // The order of the arguments matters: this one is tested against the other.
    return conformsTo(m_rawValue, other.m_rawValue, 0);
}

bool UTI::operator==(const UTI& other) const
{
    return canonicalIdentifier(m_rawValue) == canonicalIdentifier(other.m_rawValue);
}

std::optional<QString> UTI::description() const
{
    // An abstract type's description comes from the table; a database type with an empty comment
    // gives no value.
    if (const DeclaredType* abstract = abstractType(m_rawValue))
        return QString::fromLatin1(abstract->description);
    const QMimeType type = knownType(m_rawValue);
    if (!type.isValid() || type.comment().isEmpty())
        return std::nullopt;
    return type.comment();
}

std::optional<QVariantMap> UTI::declaration() const
{
    if (const DeclaredType* abstract = abstractType(m_rawValue)) {
        // Abstract types declare the table's parents and description with an empty tag
        // specification.
        return QVariantMap{
            {QStringLiteral("UTTypeIdentifier"), m_rawValue},
            {QStringLiteral("UTTypeConformsTo"), words(abstract->conformsTo)},
            {QStringLiteral("UTTypeDescription"), QString::fromLatin1(abstract->description)},
            {QStringLiteral("UTTypeTagSpecification"), QVariantMap()},
        };
    }
    const QMimeType type = knownType(m_rawValue);
    if (!type.isValid())
        return std::nullopt;
    QVariantMap tagSpecification;
    // Only classes with at least one tag appear, keyed by their raw strings; the OS type class
    // never does for a database type.
    for (const auto& [tagClass, raw] : kTagClasses) {
        const QStringList all = tags(tagClass);
        if (!all.isEmpty())
            tagSpecification.insert(QString::fromLatin1(raw), all);
    }
    // Only the direct MIME parents are declared, not the abstract types that take the type in.
    return QVariantMap{
        {QStringLiteral("UTTypeIdentifier"), type.name()},
        {QStringLiteral("UTTypeConformsTo"), type.parentMimeTypes()},
        {QStringLiteral("UTTypeDescription"), type.comment()},
        {QStringLiteral("UTTypeTagSpecification"), tagSpecification},
    };
}

std::optional<QUrl> UTI::declaringBundleURL() const
{
    return std::nullopt;
}

bool UTI::isDynamic() const
{
    return m_rawValue.startsWith(kDynamicPrefix);
}

// Each line of the included file defines an accessor holding a function-local static, initialised
// once on the first call, which C++ makes thread-safe.
#define BRAMBOLE_UTI_CONSTANT(name, identifier)                \
    const UTI& UTI::name()                                     \
    {                                                          \
        static const UTI constant{QStringLiteral(identifier)}; \
        return constant;                                       \
    }
#include "services/uti_constants.inc"
#undef BRAMBOLE_UTI_CONSTANT

QString osTypeString(std::uint32_t code)
{
    QString text;
    // The most significant byte becomes the first character: 0x41424344 gives "ABCD"; zero bytes
    // become NUL characters, so the text always has four characters.
    for (int shift = 24; shift >= 0; shift -= 8)
        text += QChar::fromLatin1(static_cast<char>((code >> shift) & 0xFF));
    return text;
}

std::uint32_t osTypeFromString(const QString& text)
{
    const QByteArray latin1 = text.toLatin1();
    // Any length other than four gives 0, so a code of four zero bytes cannot be told apart from a
    // failure.
    if (latin1.size() != 4)
        return 0;
    std::uint32_t code = 0;
    for (char c : latin1)
        code = (code << 8) | static_cast<unsigned char>(c);
    return code;
}
