#pragma once

#include "models/MediaToolNames.h"
#include "services/media/MediaGenerator.h"
#include "services/tools/ToolArguments.h"
#include "services/tools/ToolResult.h"

#include <QString>
#include <functional>

class CancelToken;
class ToolRegistry;

namespace ToolExecutor {

// How an image file is described for "analyze_image": the path, the question and a token
// that ends the reading early. The vision service lives above this area.
// Its result is the tool's as it stands.
using ImageAnalyzer = std::function<ToolResult(const QString& path, const QString& question, const CancelToken* cancel)>;

// The media tools: image analysis, generated images, videos and 3D models, story videos and
// social uploads (which only ever answer that media stay local). Each runs its service on
// the calling worker and reports the file it made. Called once at start-up.
void registerMediaToolHandlers(ToolRegistry& registry, ImageAnalyzer analyzeImage);

// What "generate_image" asks the pipeline for: the arguments read as the tool reads them
// (integers from numbers or digit texts, the target from numbers or number texts, empty
// texts as absent).
MediaGenerator::ImageRequest imageRequestFromArguments(const ToolArgs& args);

} // namespace ToolExecutor
