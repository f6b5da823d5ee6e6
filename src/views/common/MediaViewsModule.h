#pragma once

#include <QString>
#include <QUrl>

class PdfViewerPanel;
class QWidget;
class VideoPlayerPanel;

// What the media library hands the views: the video player (Qt Multimedia) and the PDF
// view (Qt Pdf), which the program loads only when a video or a PDF is first shown.
struct MediaViewsInterface {
    // Raised whenever the layout below or a member's meaning changes, so that a library of
    // another build is refused instead of called.
    static constexpr int kVersion = 1;
    int version = kVersion;
    VideoPlayerPanel* (*makeVideoPlayer)(QWidget* parent) = nullptr;
    PdfViewerPanel* (*makePdfViewer)(const QUrl& url, QWidget* parent) = nullptr;
};

// The media library's entry point for the views.
inline constexpr const char* kMediaViewsModuleEntry = "duzive_media_views";
using MediaViewsModuleEntry = const MediaViewsInterface* (*)();

namespace MediaViewsModule {

// The seams, loading the library on the first call; null when it cannot be loaded, and
// then `error` says why in a sentence for the place the view would be. Main thread.
const MediaViewsInterface* seams(QString* error);
// What stands where the video or the PDF would be when the library could not be loaded.
QWidget* unavailableNotice(const QString& error, QWidget* parent);

} // namespace MediaViewsModule
