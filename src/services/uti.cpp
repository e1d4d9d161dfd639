#include "services/uti.h"

#include <QMimeDatabase>

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<UTI::TagClass, const char*>, 4> kTagClasses = {{
    {UTI::TagClass::fileExtension, "public.filename-extension"},
    {UTI::TagClass::mimeType, "public.mime-type"},
    {UTI::TagClass::pbType, "com.apple.nspboard-type"},
    {UTI::TagClass::osType, "com.apple.ostype"},
}};

const QString kDynamicPrefix = QStringLiteral("dyn.");

QMimeType knownType(const QString& identifier)
{
    if (identifier.isEmpty())
        return {};
    const QMimeType type = QMimeDatabase().mimeTypeForName(identifier);
    return type.isValid() ? type : QMimeType();
}

QString dynamicIdentifier(UTI::TagClass tagClass, const QString& tag)
{
    return kDynamicPrefix + UTI::tagClassRawValue(tagClass) + QLatin1Char('=') +
           QString::fromLatin1(QUrl::toPercentEncoding(tag));
}

// The database's types that carry a tag of a class, in its order.
QList<QMimeType> typesForTag(UTI::TagClass tagClass, const QString& tag)
{
    if (tag.isEmpty())
        return {};
    switch (tagClass) {
    case UTI::TagClass::fileExtension:
        if (tag.contains(QLatin1Char('/')))
            return {};
        return QMimeDatabase().mimeTypesForFileName(QStringLiteral("x.") + tag);
    case UTI::TagClass::mimeType:
    case UTI::TagClass::pbType: {
        const QMimeType type = knownType(tag);
        return type.isValid() ? QList<QMimeType>{type} : QList<QMimeType>{};
    }
    case UTI::TagClass::osType:
        return {};
    }
    return {};
}

bool conformsToOptional(const QMimeType& type, const UTI* conformingTo)
{
    return !conformingTo || type.name() == conformingTo->rawValue() || type.inherits(conformingTo->rawValue());
}

}  // namespace

QString UTI::tagClassRawValue(TagClass tagClass)
{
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

UTI::UTI(QString rawValue) : m_rawValue(std::move(rawValue)) {}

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
    for (const QMimeType& type : typesForTag(tagClass, value)) {
        if (conformsToOptional(type, conformingTo))
            result.emplace_back(type.name());
    }
    if (result.empty())
        result.emplace_back(dynamicIdentifier(tagClass, value));
    return result;
}

std::optional<QString> UTI::tag(TagClass tagClass) const
{
    const QStringList all = tags(tagClass);
    if (all.isEmpty())
        return std::nullopt;
    if (tagClass == TagClass::fileExtension) {
        const QString preferred = knownType(m_rawValue).preferredSuffix();
        if (!preferred.isEmpty())
            return preferred;
    }
    return all.first();
}

QStringList UTI::tags(TagClass tagClass) const
{
    if (isDynamic()) {
        const QString prefix = kDynamicPrefix + tagClassRawValue(tagClass) + QLatin1Char('=');
        if (!m_rawValue.startsWith(prefix))
            return {};
        return {QUrl::fromPercentEncoding(m_rawValue.mid(prefix.size()).toLatin1())};
    }
    const QMimeType type = knownType(m_rawValue);
    if (!type.isValid())
        return {};
    switch (tagClass) {
    case TagClass::fileExtension:
        return type.suffixes();
    case TagClass::mimeType:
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
    if (*this == other)
        return true;
    const QMimeType type = knownType(m_rawValue);
    const QMimeType otherType = knownType(other.m_rawValue);
    return type.isValid() && otherType.isValid() && type.inherits(otherType.name());
}

bool UTI::operator==(const UTI& other) const
{
    const QMimeType type = knownType(m_rawValue);
    const QMimeType otherType = knownType(other.m_rawValue);
    if (type.isValid() && otherType.isValid())
        return type.name() == otherType.name();
    return m_rawValue == other.m_rawValue;
}

std::optional<QString> UTI::description() const
{
    const QMimeType type = knownType(m_rawValue);
    if (!type.isValid() || type.comment().isEmpty())
        return std::nullopt;
    return type.comment();
}

std::optional<QVariantMap> UTI::declaration() const
{
    const QMimeType type = knownType(m_rawValue);
    if (!type.isValid())
        return std::nullopt;
    QVariantMap tagSpecification;
    for (const auto& [tagClass, raw] : kTagClasses) {
        const QStringList all = tags(tagClass);
        if (!all.isEmpty())
            tagSpecification.insert(QString::fromLatin1(raw), all);
    }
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
    for (int shift = 24; shift >= 0; shift -= 8)
        text += QChar::fromLatin1(static_cast<char>((code >> shift) & 0xFF));
    return text;
}

std::uint32_t osTypeFromString(const QString& text)
{
    const QByteArray latin1 = text.toLatin1();
    if (latin1.size() != 4)
        return 0;
    std::uint32_t code = 0;
    for (char c : latin1)
        code = (code << 8) | static_cast<unsigned char>(c);
    return code;
}
