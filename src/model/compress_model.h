#pragma once

#include "model/enumeratable.h"

#include <QString>
#include <QtGlobal>

// Compression levels. The raw value is what the compress settings store under "model".
enum class CompressModel : quint64 { none = 0, fastest = 1, fast = 2, normal = 3, maximum = 4, ultra = 5 };

template <>
struct EnumeratableEnumType<CompressModel> {
    static constexpr std::array allValues{CompressModel::none,   CompressModel::fastest, CompressModel::fast,
                                          CompressModel::normal, CompressModel::maximum, CompressModel::ultra};
};

// Localized name shown in the level menus.
QString showName(CompressModel model);
// The engine level written after "-mx=": 0, 1, 3, 5, 7, 9.
int realValue(CompressModel model);
