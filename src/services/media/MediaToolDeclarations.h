#pragma once

#include <QString>

class ToolRegistry;

namespace ToolExecutor {

// The media tools: image analysis, generated images, videos and 3D models, story videos and
// social uploads.
// Declared with their names and catalogue entries; until their implementations land,
// each answers that it is not available in this build yet.
void declareMediaTools(ToolRegistry& registry);

} // namespace ToolExecutor

// The names of the tools above that other code calls by name.
namespace MediaTools {
inline constexpr QLatin1StringView analyzeImage{"analyze_image"};
inline constexpr QLatin1StringView generateImage{"generate_image"};
} // namespace MediaTools
