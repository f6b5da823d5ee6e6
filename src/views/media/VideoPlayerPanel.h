#pragma once

#include <QString>
#include <QWidget>

class QToolButton;

// The media preview's video player as the program sees it: the player itself comes from
// the media library (Qt Multimedia), loaded when a video is first shown.
class VideoPlayerPanel : public QWidget {
public:
    using QWidget::QWidget;

    // Loads `path` stopped; the same path keeps its position.
    virtual void setFile(const QString& path) = 0;
    virtual const QString& file() const = 0;
    virtual bool isPlaying() const = 0;
    // Stops and lets go of the file (when the preview shows something else).
    virtual void clear() = 0;
    virtual QToolButton* playButton() const = 0;
};
