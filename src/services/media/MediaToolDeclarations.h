#pragma once

#include "models/MediaToolNames.h"

#include <QString>

class ToolRegistry;

namespace ToolExecutor {

// The media tools: image analysis, generated images, videos and 3D models, story videos and
// social uploads.
// Declared with their names and catalogue entries; until their implementations land,
// each answers that it is not available in this build yet.
void declareMediaTools(ToolRegistry& registry);

} // namespace ToolExecutor
