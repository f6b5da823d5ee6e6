#pragma once

#include <QString>
#include <optional>

// How close this machine is to running out of physical memory.
enum class MemoryPressure { Normal, Warning, Critical };

namespace MemoryPressures {

inline constexpr double kWarningRatio = 0.82;
inline constexpr double kCriticalRatio = 0.92;

QString toRaw(MemoryPressure pressure); // "normal", "warning", "critical"
std::optional<MemoryPressure> fromRaw(const QString& raw);
// The level of a used share of memory (0...1).
MemoryPressure classify(double usedRatio);

} // namespace MemoryPressures
