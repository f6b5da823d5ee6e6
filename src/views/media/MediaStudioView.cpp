/*
 * Lays out the studio as preview, thumbnail strip and control bar, and keeps them in step with the
 * media store. The store's signals drive the updates: a changed library rebuilds the strip, a
 * changed selection moves the ring and a changed busy flag switches the Generate button. In the
 * other direction a click on a thumbnail sets the store's selection, while the button and the
 * prompt field's submit signal both end in generate(), which hands mode, prompt and title to a
 * coroutine. The constructor builds the strip and the control bar before its first refresh calls,
 * because those write to the widgets made there.
 */
#include "views/media/MediaStudioView.h"

#include "services/media/MediaStore.h"
#include "theme/StudioFonts.h"
#include "theme/StudioStyle.h"
#include "theme/StudioTheme.h"
#include "views/common/SegmentedPicker.h"
#include "views/media/MediaPreviewArea.h"
#include "views/media/MediaPromptField.h"
#include "views/media/MediaSelectionKeeper.h"
#include "views/media/MediaThumbnail.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// Shared by canGenerate() and generate(), so the button and the start agree on what counts as
// empty: a prompt of two spaces and a line break trims to nothing for both.
QString trimmedPrompt(const QString& text)
{
    return text.trimmed();
}

} // namespace

// The order here is the order of the segments. The picker's index is turned into a mode with at()
// and back with indexOf(), so a new mode has to be added to this list as well as to the switches,
// or it gets no segment and indexOf() yields -1.
QList<MediaStudioView::GenMode> MediaStudioView::allModes()
{
    return {GenMode::story, GenMode::photo, GenMode::video, GenMode::threeD};
}

QString MediaStudioView::toRaw(GenMode mode)
{
    switch (mode) {
    case GenMode::story:
        return QStringLiteral("Story Video");
    case GenMode::photo:
        return QStringLiteral("Photo");
    case GenMode::video:
        return QStringLiteral("Clip");
    case GenMode::threeD:
        return QStringLiteral("3D");
    }
    return {};
}

// Searches the labels themselves, so it stays the inverse of toRaw(). The match is exact: "Clip"
// gives video, while "clip" or an empty string gives no mode.
std::optional<MediaStudioView::GenMode> MediaStudioView::fromRaw(const QString& raw)
{
    for (GenMode mode : allModes()) {
        if (toRaw(mode) == raw)
            return mode;
    }
    return std::nullopt;
}

QString MediaStudioView::placeholder(GenMode mode)
{
    switch (mode) {
    case GenMode::story:
        return QStringLiteral("A pilgrim monk's whole life story… The history of Rome… Any epic tale…");
    case GenMode::photo:
        return QStringLiteral("Photorealistic portrait…");
    case GenMode::video:
        return QStringLiteral("Short cinematic clip…");
    case GenMode::threeD:
        return QStringLiteral("3D character model…");
    }
    return {};
}

bool MediaStudioView::canGenerate(const QString& prompt, bool busy)
{
    return !busy && !trimmedPrompt(prompt).isEmpty();
}

MediaStudioView::MediaStudioView(MediaStore& media, QWidget* parent) : QWidget(parent), m_media(media)
{
    setAutoFillBackground(true);
    StudioStyle::setBackground(this, StudioTheme::editor());
    m_keeper = new MediaSelectionKeeper(m_media, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_preview = new MediaPreviewArea(m_media, this);
    column->addWidget(m_preview, 1);
    column->addWidget(StudioStyle::dividerLine(this));
    column->addWidget(makeStrip());
    column->addWidget(StudioStyle::dividerLine(this));
    column->addWidget(makeControlBar());

    connect(&m_media, &MediaStore::assetsChanged, this, &MediaStudioView::rebuildStrip);
    connect(&m_media, &MediaStore::selectedIDChanged, this, &MediaStudioView::refreshRings);
    connect(&m_media, &MediaStore::isGeneratingChanged, this, &MediaStudioView::refreshGenerate);
    rebuildStrip();
    applyMode();
    refreshGenerate();
}

QWidget* MediaStudioView::makeStrip()
{
    auto* scroller = new QScrollArea(this);
    // Thumbnails past the right edge show a scroll bar, with room kept for it.
    scroller->setFixedHeight(100 + scroller->horizontalScrollBar()->sizeHint().height());
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the content widget grow to the viewport's width, where the trailing stretch keeps a
    // short row of thumbnails at the left edge.
    scroller->setWidgetResizable(true);
    scroller->setAutoFillBackground(true);
    StudioStyle::setBackground(scroller, StudioTheme::panel());
    auto* content = new QWidget(scroller);
    content->setAutoFillBackground(true);
    StudioStyle::setBackground(content, StudioTheme::panel());
    m_stripRow = new QHBoxLayout(content);
    // 10 above and 10 below an 80-point strip thumbnail make the 100 the scroller reserves besides
    // its scroll bar, so these margins, the thumbnail side and that height change together.
    m_stripRow->setContentsMargins(10, 10, 10, 10);
    m_stripRow->setSpacing(8);
    m_stripRow->addStretch(1);
    scroller->setWidget(content);
    return scroller;
}

QWidget* MediaStudioView::makeControlBar()
{
    auto* bar = new QWidget(this);
    bar->setAutoFillBackground(true);
    StudioStyle::setBackground(bar, StudioTheme::sidebar());
    auto* rows = new QVBoxLayout(bar);
    rows->setContentsMargins(12, 12, 12, 12);
    rows->setSpacing(10);

    QStringList labels;
    for (GenMode mode : allModes())
        labels.append(toRaw(mode));
    m_modePicker = new SegmentedPicker(labels, bar);
    m_modePicker->setAccessibleName(QStringLiteral("Mode"));
    connect(m_modePicker, &SegmentedPicker::chosen, this, [this](int index) { setMode(allModes().at(index)); });
    rows->addWidget(m_modePicker);

    m_titleField = new QLineEdit(bar);
    m_titleField->setPlaceholderText(QStringLiteral("Video title (local filename)"));
    rows->addWidget(m_titleField);

    auto* promptRow = new QHBoxLayout;
    promptRow->setSpacing(8);
    m_promptField = new MediaPromptField(bar);
    connect(m_promptField, &MediaPromptField::submitted, this, &MediaStudioView::generate);
    // refreshGenerate() writes to m_generate, which is created just below, so nothing may set text
    // in the prompt field before then.
    connect(m_promptField, &QPlainTextEdit::textChanged, this, &MediaStudioView::refreshGenerate);
    promptRow->addWidget(m_promptField, 1);
    m_generate = new QPushButton(QStringLiteral("Generate ↩"), bar);
    m_generate->setDefault(true);
    connect(m_generate, &QPushButton::clicked, this, &MediaStudioView::generate);
    promptRow->addWidget(m_generate, 0, Qt::AlignTop);
    rows->addLayout(promptRow);

    auto* hint = new QLabel(
        QStringLiteral("↩ Enter · Story mode = 10 scenes + AI narrator voice + subtitles + MP4/MOV/WEBM"), bar);
    hint->setFont(StudioFonts::caption2());
    hint->setWordWrap(true);
    StudioStyle::setForeground(hint, StudioTheme::muted());
    rows->addWidget(hint);
    return bar;
}

void MediaStudioView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, for example when a minimised window is
    // restored. Only a show made by the program reloads the library.
    if (!event->spontaneous())
        m_keeper->reload();
}

void MediaStudioView::setMode(GenMode mode)
{
    m_mode = mode;
    applyMode();
}

// Brings the control bar in line with m_mode, whether the mode came from the picker or from a
// caller of setMode(). The typed prompt stays; only its placeholder changes.
void MediaStudioView::applyMode()
{
    m_modePicker->setCurrentIndex(int(allModes().indexOf(m_mode)));
    // Hidden, the title keeps its text for the next story.
    m_titleField->setVisible(m_mode == GenMode::story);
    m_promptField->setPlaceholderText(placeholder(m_mode));
}

QString MediaStudioView::prompt() const
{
    return m_promptField->toPlainText();
}

void MediaStudioView::refreshGenerate()
{
    m_generate->setEnabled(canGenerate(prompt(), m_media.isGenerating()));
}

// Builds the strip anew from the front of the store's list: 45 files give 30 thumbnails, 12 give
// 12. Deleting a thumbnail also takes it out of the layout, so the row is down to its stretch and
// inserting at 0, 1, 2… puts the new ones before it in library order.
void MediaStudioView::rebuildStrip()
{
    for (MediaThumbnail* thumb : m_thumbs)
        delete thumb;
    m_thumbs.clear();
    const QList<MediaAsset>& assets = m_media.assets();
    const qsizetype shown = qMin<qsizetype>(assets.size(), stripLimit);
    for (qsizetype i = 0; i < shown; ++i) {
        const MediaAsset& asset = assets.at(i);
        auto* thumb = new MediaThumbnail(asset.path, MediaThumbnail::Style::strip);
        // The click handler keeps the id by value, since the asset is a reference into the store's
        // list and must not be held beyond this loop.
        const QUuid id = asset.id;
        connect(thumb, &MediaThumbnail::clicked, this, [this, id] { m_media.setSelectedID(id); });
        m_stripRow->insertWidget(int(i), thumb);
        m_thumbs.append(thumb);
    }
    refreshRings();
}

// Pairs thumbnail i with file i, which holds because rebuildStrip() fills both from the same
// order. The second bound matters if the selection changes after the library has shrunk but before
// the strip is rebuilt: it stops the loop from reading past the end of the list. The rebuild then
// sets the rings again.
void MediaStudioView::refreshRings()
{
    const QList<MediaAsset>& assets = m_media.assets();
    for (qsizetype i = 0; i < m_thumbs.size() && i < assets.size(); ++i)
        m_thumbs.at(i)->setSelected(m_media.selectedID() == assets.at(i).id);
}

void MediaStudioView::generate()
{
    const QString trimmed = trimmedPrompt(prompt());
    if (trimmed.isEmpty())
        return;
    runGeneration(m_mode, trimmed, m_titleField->text());
}

// Strings are taken by value because the coroutine outlives the call to generate(), and references
// to its locals would dangle after the first suspension. The task returned is dropped there; a
// QCoro coroutine starts at the call and runs on without it. Nothing after a co_await may touch
// the view.
QCoro::Task<> MediaStudioView::runGeneration(GenMode mode, QString prompt, QString title)
{
    // The store outlives the view: a generation started here finishes even when the
    // centre column has moved on.
    MediaStore* media = &m_media;
    switch (mode) {
    case GenMode::story:
        co_await media->createStoryVideo(prompt, title);
        break;
    case GenMode::photo:
        co_await media->generateImage(prompt, QStringLiteral("photorealistic"), std::nullopt);
        break;
    case GenMode::video:
        co_await media->generateVideo(prompt);
        break;
    case GenMode::threeD:
        co_await media->generate3D(prompt);
        break;
    }
}
