#pragma once

#include <QString>

// The image tool of the media studio: ImageMagick's convert, run with argument lists
// through the shell runner (its output streams to the terminal view like any command).
// Blocking; quitting the application stops a run, stopping an agent run does not. The
// callers judge success by the file written, so the answers are the runner's texts.
namespace ImageMagick {

// Resizes the image at `path` in place to exactly width × height, aspect ratio ignored.
QString resizeExactly(const QString& path, int width, int height);
// Writes `input` as JPEG data at `quality` (0-100) to `output`, whatever its extension.
QString exportJpeg(const QString& input, const QString& output, int quality);

} // namespace ImageMagick
