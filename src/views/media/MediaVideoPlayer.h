#pragma once

#include <QString>
#include <QWidget>

class QMediaPlayer;
class QToolButton;
class QVideoWidget;

// The preview's video player: the picture scaled to fit with its aspect ratio kept and a
// play/pause button under it. Nothing plays until the user presses play.
class MediaVideoPlayer : public QWidget {
    Q_OBJECT
public:
    explicit MediaVideoPlayer(QWidget* parent = nullptr);
    ~MediaVideoPlayer() override;

    // Loads `path` stopped; the same path keeps its position.
    void setFile(const QString& path);
    const QString& file() const { return m_file; }
    bool isPlaying() const;
    // Stops and lets go of the file (when the preview shows something else).
    void clear();
    QToolButton* playButton() const { return m_play; }

private:
    void refreshButton();
    void togglePlayback();

    QString m_file;
    QMediaPlayer* m_player = nullptr;
    QVideoWidget* m_video = nullptr;
    QToolButton* m_play = nullptr;
};
