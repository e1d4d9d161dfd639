#pragma once

#include <array>
#include <optional>
#include <type_traits>
#include <utility>

// Enumerations that list themselves specialise EnumeratableEnumType with a constexpr array
// `allValues` holding every case in declaration order. The array also gives construction
// from a stored raw value, which must never produce a case that does not exist.
template <typename E>
struct EnumeratableEnumType;

template <typename E>
constexpr const auto& allValues()
{
    return EnumeratableEnumType<E>::allValues;
}

template <typename E>
constexpr auto rawValue(E value)
{
    return static_cast<std::underlying_type_t<E>>(value);
}

// The case whose raw value equals `raw`, or nothing. Works for any integer type on both sides,
// so a negative number never matches an unsigned enumeration by wrapping around.
template <typename E, typename Int>
constexpr std::optional<E> enumFromRaw(Int raw)
{
    static_assert(std::is_integral_v<Int>);
    for (E value : allValues<E>()) {
        if (std::cmp_equal(rawValue(value), raw))
            return value;
    }
    return std::nullopt;
}
