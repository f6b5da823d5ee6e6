#pragma once

#include <QString>

// The names of the media tools (ToolExecutor::registerMediaToolHandlers) that other code calls by name,
// written once: the tools' declarations and the plans that call them read them from here.
namespace MediaTools {
inline constexpr QLatin1StringView analyzeImage{"analyze_image"};
inline constexpr QLatin1StringView generateImage{"generate_image"};
} // namespace MediaTools
