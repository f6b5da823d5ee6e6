#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

class MediaPreviewArea;
class MediaPromptField;
class MediaSelectionKeeper;
class MediaStore;
class MediaThumbnail;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class SegmentedPicker;

// The media studio, the centre column's media panel: the preview of the selected library
// file, a strip of the newest 30 files and the control bar that picks what to make, takes
// the prompt and starts the generation through the media store. It owns only its three
// inputs; library, selection, busy flag and status are the store's, shared with the
// sidebar grid. Each new view starts with empty texts in story mode and reloads the
// library when it comes on screen.
class MediaStudioView : public QWidget {
    Q_OBJECT
public:
    enum class GenMode { story, photo, video, threeD };
    static QList<GenMode> allModes();
    // The label of the mode's segment.
    static QString toRaw(GenMode mode);
    static std::optional<GenMode> fromRaw(const QString& raw);
    static QString placeholder(GenMode mode);
    // Generate is offered for a prompt with something besides white space, while idle.
    static bool canGenerate(const QString& prompt, bool busy);
    static constexpr int stripLimit = 30;

    explicit MediaStudioView(MediaStore& media, QWidget* parent = nullptr);

    GenMode mode() const { return m_mode; }
    void setMode(GenMode mode);
    QString prompt() const;

    MediaPreviewArea* preview() const { return m_preview; }
    SegmentedPicker* modePicker() const { return m_modePicker; }
    QLineEdit* titleField() const { return m_titleField; }
    MediaPromptField* promptField() const { return m_promptField; }
    QPushButton* generateButton() const { return m_generate; }
    const QList<MediaThumbnail*>& thumbnails() const { return m_thumbs; }

    // What Generate and Return do: the trimmed prompt goes to the store operation of the
    // mode read now; nothing is cleared afterwards.
    void generate();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeStrip();
    QWidget* makeControlBar();
    void rebuildStrip();
    void refreshRings();
    void refreshGenerate();
    void applyMode();
    QCoro::Task<> runGeneration(GenMode mode, QString prompt, QString title);

    MediaStore& m_media;
    MediaSelectionKeeper* m_keeper = nullptr;
    GenMode m_mode = GenMode::story;
    MediaPreviewArea* m_preview = nullptr;
    QHBoxLayout* m_stripRow = nullptr;
    QList<MediaThumbnail*> m_thumbs;
    SegmentedPicker* m_modePicker = nullptr;
    QLineEdit* m_titleField = nullptr;
    MediaPromptField* m_promptField = nullptr;
    QPushButton* m_generate = nullptr;
};
