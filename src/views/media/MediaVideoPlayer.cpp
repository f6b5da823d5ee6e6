/*
 * Shows a video with one button that starts and pauses it. Choosing a file only records its path;
 * togglePlayback() creates the player on first use and gives it the source, and the player's state
 * signal then updates the button.
 */
#include "views/media/MediaVideoPlayer.h"

#include "theme/StudioIcons.h"
#include "theme/StudioTheme.h"

#include <QAudioOutput>
#include <QHBoxLayout>
#include <QMediaPlayer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoWidget>

MediaVideoPlayer::MediaVideoPlayer(QWidget* parent) : VideoPlayerPanel(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_video = new QVideoWidget(this);
    m_video->setAspectRatioMode(Qt::KeepAspectRatio);
    column->addWidget(m_video, 1);

    auto* controls = new QHBoxLayout;
    controls->setContentsMargins(0, 0, 0, 8);
    m_play = new QToolButton(this);
    m_play->setAutoRaise(true);
    m_play->setIconSize(QSize(28, 28));
    m_play->setCursor(Qt::PointingHandCursor);
    controls->addStretch(1);
    controls->addWidget(m_play);
    controls->addStretch(1);
    column->addLayout(controls);

    connect(m_play, &QToolButton::clicked, this, &MediaVideoPlayer::togglePlayback);
    refreshButton();
}

// Stops while this object is still whole: the state change calls refreshButton(), which needs
// m_play, and child widgets are deleted only after this body.
MediaVideoPlayer::~MediaVideoPlayer()
{
    if (m_player)
        m_player->stop();
}

void MediaVideoPlayer::setFile(const QString& path)
{
    if (path == m_file)
        return;
    m_file = path;
    // The media pipeline starts on the first press of play, not for every file shown.
    if (m_player) {
        m_player->stop();
        // An empty source lets go of the old file. It also differs from the new path's URL, which
        // is what makes the next press load the new file.
        m_player->setSource(QUrl());
    }
}

void MediaVideoPlayer::clear()
{
    if (m_file.isEmpty())
        return;
    // With no path left, a press of play does nothing until setFile() names a file again.
    m_file.clear();
    if (m_player) {
        m_player->stop();
        m_player->setSource(QUrl());
    }
}

void MediaVideoPlayer::togglePlayback()
{
    if (m_file.isEmpty())
        return;
    if (!m_player) {
        m_player = new QMediaPlayer(this);
        // Without an audio output QMediaPlayer plays silently. The player is its parent, so both
        // go together.
        m_player->setAudioOutput(new QAudioOutput(m_player));
        m_player->setVideoOutput(m_video);
        connect(m_player, &QMediaPlayer::playbackStateChanged, this, &MediaVideoPlayer::refreshButton);
    }
    if (m_player->playbackState() == QMediaPlayer::PlayingState) {
        m_player->pause();
        return;
    }
    const QUrl source = QUrl::fromLocalFile(m_file);
    // After a pause the source is unchanged and must not be set again, as that would load the file
    // anew and lose the position.
    if (m_player->source() != source)
        m_player->setSource(source);
    m_player->play();
}

bool MediaVideoPlayer::isPlaying() const
{
    return m_player && m_player->playbackState() == QMediaPlayer::PlayingState;
}

// Reads the state from the player instead of tracking it, so the button also returns to play when
// the video reaches its end.
void MediaVideoPlayer::refreshButton()
{
    const QString symbol = isPlaying() ? QStringLiteral("stop.fill") : QStringLiteral("play.fill");
    m_play->setIcon(StudioIcons::icon(symbol, StudioTheme::primaryText(), 28));
    m_play->setToolTip(isPlaying() ? QStringLiteral("Pause") : QStringLiteral("Play"));
}
