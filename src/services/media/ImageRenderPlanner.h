#pragma once

#include "services/media/ImageRenderPlan.h"

#include <QString>
#include <QVariantMap>

// Turns a picture request and its tool arguments into one render plan. Pure text logic
// apart from the existence check of uniqueSavePath.
namespace ImageRenderPlanner {

// Arguments read: "size_preset", "target_mb" (number or text), "format", "speed".
ImageRenderPlan plan(const QString& prompt, const QVariantMap& args);
// A short file title from the request: at most six meaningful words joined by "_".
QString photoTitle(const QString& prompt);
// outputDir/<title>_<yyyyMMdd_HHmmss>_<tag>.<ext>, numbered until nothing exists there.
QString uniqueSavePath(const QString& prompt, ImageOutputFormat format, const QString& outputDir);
// The request with its size, format and file-size phrases removed (gaps left behind).
QString withoutOptionPhrases(const QString& prompt);
// What the model is asked to draw and the file is named after: the request without those
// phrases, double blanks made single (one pass), trimmed.
QString cleanedPrompt(const QString& prompt);

} // namespace ImageRenderPlanner

namespace ImageSizePlanner {

// Whether a lower-cased request asks for a 4K wallpaper-sized picture (and not for a
// small or quick one).
bool wantsWallpaper4K(const QString& lower);

} // namespace ImageSizePlanner
