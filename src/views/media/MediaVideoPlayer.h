#pragma once

#include "views/media/VideoPlayerPanel.h"

#include <QString>

class QMediaPlayer;
class QToolButton;
class QVideoWidget;

// The preview's video player: the picture scaled to fit with its aspect ratio kept and a
// play/pause button under it. Nothing plays until the user presses play.
class MediaVideoPlayer : public VideoPlayerPanel {
    Q_OBJECT
public:
    explicit MediaVideoPlayer(QWidget* parent = nullptr);
    ~MediaVideoPlayer() override;

    // Loads `path` stopped; the same path keeps its position.
    void setFile(const QString& path) override;
    const QString& file() const override { return m_file; }
    bool isPlaying() const override;
    void clear() override;
    QToolButton* playButton() const override { return m_play; }

private:
    void refreshButton();
    void togglePlayback();

    QString m_file;
    QMediaPlayer* m_player = nullptr;
    QVideoWidget* m_video = nullptr;
    QToolButton* m_play = nullptr;
};
