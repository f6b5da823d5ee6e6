#pragma once

#include <QString>

// Copies of a finished video in other containers, beside it. Blocking: worker threads only.
namespace VideoExporter {

// A MOV (streams copied) and a WEBM (VP9 and Opus) copy named `title` in the video's
// folder; "Local exports:" with a line per copy made, or the empty text when none was.
QString exportAllFormats(const QString& videoPath, const QString& title);

} // namespace VideoExporter
