#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// How the media views tell files apart: by the path's text and the file's content, never
// by what the library recorded as the asset's kind.
namespace MediaFileKind {

// The name ends in ".mp4" or ".mov", in any case.
bool isVideoName(const QString& path);
// The extension is "glb", "gltf", "obj" or "usd", in any case.
bool isModelName(const QString& path);

// The image in the file decoded no larger than needed to cover (`cover`) or fit `box`:
// a 4K photo for an 80-point thumbnail is decoded at thumbnail size. A null image when
// the file is missing or is no image the readers know. Blocking: call it off the main
// thread.
QImage decodeScaled(const QString& path, const QSize& box, bool cover);

} // namespace MediaFileKind
