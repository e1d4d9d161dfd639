/*
 * Maps each compression level, through one table indexed by raw value, to the key of its localized
 * name and to its engine level. The assertion ties the table's length to the list of cases.
 */
#include "model/compress_model.h"

#include "model/strings.h"

namespace {

struct ModelRow {
    const char* nameKey;
    int engineLevel;
};

// Indexed by raw value. The engine levels skip the even ones.
constexpr ModelRow kModels[] = {
    {"msg.noCompress", 0}, {"msg.fastestCompress", 1}, {"msg.fastCompress", 3},
    {"msg.normal", 5},     {"msg.slowCompress", 7},    {"msg.slowestCompress", 9},
};
static_assert(std::size(kModels) == EnumeratableEnumType<CompressModel>::allValues.size());

}  // namespace

QString showName(CompressModel model)
{
    return localizedString(QString::fromLatin1(kModels[rawValue(model)].nameKey));
}

int realValue(CompressModel model)
{
    // E.g. maximum, raw 4, gives 7.
    return kModels[rawValue(model)].engineLevel;
}
