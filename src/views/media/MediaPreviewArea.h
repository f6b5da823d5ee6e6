#pragma once

#include <QCoroTask>
#include <QImage>
#include <QWidget>

class LineClampedLabel;
class MediaStore;
class VideoPlayerPanel;
class QLabel;
class QPushButton;
class QStackedWidget;

// The large preview of the media studio: the selected library file as a video player, a
// 3D card or an image, the empty state when nothing is selected, and, while the store
// generates, a veil with a busy card showing the store's status. It follows the store.
class MediaPreviewArea : public QWidget {
    Q_OBJECT
public:
    enum class Content { empty, video, model3D, image, nothing };

    explicit MediaPreviewArea(MediaStore& media, QWidget* parent = nullptr);

    Content content() const { return m_content; }
    // True while the image of the selection is still being decoded.
    bool isLoading() const { return m_loading; }
    QWidget* veil() const { return m_veil; }
    QPushButton* revealButton() const { return m_reveal; }
    // The video player, made when a video is first shown; none before, or when the media
    // library could not be loaded (the video page then says why).
    VideoPlayerPanel* videoPlayer() const { return m_video; }
    LineClampedLabel* emptyStatusLabel() const { return m_emptyStatus; }
    LineClampedLabel* busyStatusLabel() const { return m_busyStatus; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showSelection();
    void refreshBusy();
    QCoro::Task<> loadImage(QString path);
    QWidget* makeEmptyState();
    QWidget* makeModelCard();
    QWidget* makeVeil();
    // The page a video shows on: the player, made on the first video.
    QWidget* videoPage();

    MediaStore& m_media;
    QStackedWidget* m_pages = nullptr;
    QWidget* m_emptyPage = nullptr;
    LineClampedLabel* m_emptyStatus = nullptr;
    VideoPlayerPanel* m_video = nullptr;
    QWidget* m_videoUnavailable = nullptr;
    QWidget* m_modelPage = nullptr;
    QLabel* m_modelName = nullptr;
    QPushButton* m_reveal = nullptr;
    class FittedImage* m_image = nullptr;
    QWidget* m_nothing = nullptr;
    QWidget* m_veil = nullptr;
    LineClampedLabel* m_busyStatus = nullptr;
    Content m_content = Content::empty;
    QString m_shownPath;
    quint64 m_loadGeneration = 0;
    bool m_loading = false;
};
