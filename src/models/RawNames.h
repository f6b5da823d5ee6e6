#pragma once

#include <QString>
#include <array>
#include <cstddef>
#include <optional>

// Raw texts of the enumerations whose cases are declared in the order of a name
// table: the case's index in the table is its value.
namespace RawNames {

template <typename Enum, std::size_t N>
QString nameOf(const std::array<const char*, N>& names, Enum value)
{
    return QString::fromUtf8(names[std::size_t(value)]);
}

// Exact, case-sensitive match; nothing for a text that names no case.
template <typename Enum, std::size_t N>
std::optional<Enum> find(const std::array<const char*, N>& names, const QString& raw)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (raw == QLatin1String(names[i]))
            return Enum(i);
    }
    return std::nullopt;
}

// Every case, in declaration order.
template <typename Enum, std::size_t N>
constexpr std::array<Enum, N> allCases()
{
    std::array<Enum, N> cases{};
    for (std::size_t i = 0; i < N; ++i)
        cases[i] = Enum(i);
    return cases;
}

} // namespace RawNames
