/*
 * The preview keeps its pages in one stack and lets the store's signals pick the page to show.
 * showSelection sorts the selected path by name into video or model, and treats the rest as a
 * picture that loadImage decodes in the background. A generation counter, raised at every change
 * of selection, lets a finished decode find out that it is outdated. The busy veil lies outside
 * the stack, so it can cover whichever page is current and come and go without touching the
 * selection.
 */
#include "views/media/MediaPreviewArea.h"

#include "platform/PathText.h"
#include "platform/RunBlocking.h"
#include "services/foundation/PlatformWords.h"
#include "services/media/MediaStore.h"
#include "theme/StudioFonts.h"
#include "theme/StudioStyle.h"
#include "theme/StudioTheme.h"
#include "views/common/LineClampedLabel.h"
#include "views/common/MediaViewsModule.h"
#include "views/media/MediaFileKind.h"
#include "views/media/VideoPlayerPanel.h"
#include "views/workspace/SidebarParts.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QVBoxLayout>

// The decoded picture drawn as large as the area allows with its aspect ratio kept.
class FittedImage : public QWidget {
public:
    using QWidget::QWidget;
    // Taken by value so that the caller can move its picture in. A null image is allowed and
    // leaves the widget undrawn.
    void setImage(QImage image)
    {
        m_image = std::move(image);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (m_image.isNull())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The picture is scaled up as well as down, then centred: 4000 by 3000 in an area of 800
        // by 800 becomes 800 by 600, drawn from y = (800 - 600) / 2 = 100.
        const QSizeF fitted = QSizeF(m_image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
        painter.drawImage(QRectF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2, fitted.width(),
                                 fitted.height()),
                          m_image);
    }

private:
    QImage m_image;
};

namespace {

// The veil over the preview while a generation runs: black at 0.55 over everything.
class Veil : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), StudioTheme::withOpacity(Qt::black, 0.55));
    }
};

// The busy card: panel colour clipped to a rounded rectangle of radius 12.
class BusyCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        StudioStyle::paintCard(painter, rect(), 12, StudioTheme::panel(), Qt::transparent);
    }
};

QLabel* symbolLabel(const QString& symbol, const QColor& color, int size, QWidget* parent)
{
    QLabel* label = SidebarParts::symbol(symbol, color, size, parent);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// The largest picture the preview can show; decoding a 4K photo beyond it only costs.
QSize previewDecodeBox(const QWidget* widget)
{
    // The box is counted in device pixels. At a ratio of 2, a widget of 600 by 400 needs 1200 by
    // 800, and a primary screen of 1920 by 1080 points raises that to 1920 by 1080. The share of
    // the screen matters when the widget has no final size yet, as during construction, and leaves
    // detail in hand if it grows later. The last step keeps each side between 256 and 4096.
    const qreal ratio = widget->devicePixelRatioF();
    QSize box = widget->size() * ratio;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        box = box.expandedTo(screen->size() * ratio / 2);
    return box.boundedTo(QSize(4096, 4096)).expandedTo(QSize(256, 256));
}

} // namespace

MediaPreviewArea::MediaPreviewArea(MediaStore& media, QWidget* parent) : QWidget(parent), m_media(media)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(this);
    layout->addWidget(m_pages);

    // The pages and the veil have to exist before the connections and first calls below, which use
    // their labels and widgets without checking for null.
    m_emptyPage = makeEmptyState();
    m_modelPage = makeModelCard();
    m_image = new FittedImage(this);
    m_nothing = new QWidget(this);
    for (QWidget* page : {m_emptyPage, m_modelPage, static_cast<QWidget*>(m_image), m_nothing})
        m_pages->addWidget(page);

    // A direct child of the area and in no layout, so its geometry is set by hand in resizeEvent
    // and refreshBusy.
    m_veil = makeVeil();

    // A changed asset list matters as much as a changed selection, since either can alter what
    // selected() returns.
    connect(&m_media, &MediaStore::selectedIDChanged, this, &MediaPreviewArea::showSelection);
    connect(&m_media, &MediaStore::assetsChanged, this, &MediaPreviewArea::showSelection);
    connect(&m_media, &MediaStore::statusChanged, this, [this] {
        m_emptyStatus->setText(m_media.status());
        m_busyStatus->setText(m_media.status());
    });
    connect(&m_media, &MediaStore::isGeneratingChanged, this, &MediaPreviewArea::refreshBusy);
    // The signals report only later changes, so the store's present state is taken over once here.
    showSelection();
    refreshBusy();
}

QWidget* MediaPreviewArea::makeEmptyState()
{
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->setSpacing(12);
    column->addStretch(1);
    column->addWidget(symbolLabel(QStringLiteral("film.stack"), StudioTheme::muted(), 56, page));
    auto* title = new QLabel(QStringLiteral("AI Video Studio 2.2"), page);
    title->setFont(StudioFonts::title2(QFont::Bold));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto* subtitle = new QLabel(QStringLiteral("Full story videos · AI voice · subtitles · saved locally ")
                                    + PlatformWords::onThisMachine(),
                                page);
    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setWordWrap(true);
    StudioStyle::setForeground(subtitle, StudioTheme::muted());
    column->addWidget(subtitle);
    m_emptyStatus = new LineClampedLabel(m_media.status(), 20, page);
    m_emptyStatus->setFont(StudioFonts::caption());
    m_emptyStatus->setColor(StudioTheme::systemOrange());
    m_emptyStatus->setLineAlignment(Qt::AlignHCenter);
    auto* statusRow = new QVBoxLayout;
    statusRow->setContentsMargins(32, 0, 32, 0);
    statusRow->addWidget(m_emptyStatus);
    column->addLayout(statusRow);
    column->addStretch(1);
    return page;
}

QWidget* MediaPreviewArea::makeModelCard()
{
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->setSpacing(12);
    column->addStretch(1);
    column->addWidget(symbolLabel(QStringLiteral("cube.transparent"), StudioTheme::accent(), 64, page));
    m_modelName = new QLabel(page);
    m_modelName->setAlignment(Qt::AlignCenter);
    column->addWidget(m_modelName);
    m_reveal = new QPushButton(PlatformWords::revealInFileManager(), page);
    // The asset is looked up at the click, not when the card is made, so the one button serves
    // whichever model is selected by then.
    connect(m_reveal, &QPushButton::clicked, this, [this] {
        if (const std::optional<MediaAsset> asset = m_media.selected())
            m_media.revealInFinder(*asset);
    });
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addWidget(m_reveal);
    buttonRow->addStretch(1);
    column->addLayout(buttonRow);
    column->addStretch(1);
    return page;
}

QWidget* MediaPreviewArea::makeVeil()
{
    auto* veil = new Veil(this);
    auto* centre = new QVBoxLayout(veil);
    centre->setContentsMargins(24, 24, 24, 24);
    auto* card = new BusyCard(veil);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(40, 24, 40, 24);
    column->setSpacing(12);
    auto* spinner = new QProgressBar(card);
    spinner->setRange(0, 0); // indeterminate
    spinner->setTextVisible(false);
    spinner->setFixedWidth(160);
    column->addWidget(spinner, 0, Qt::AlignHCenter);
    m_busyStatus = new LineClampedLabel(m_media.status(), 20, card);
    m_busyStatus->setFont(StudioFonts::caption());
    m_busyStatus->setColor(Qt::white);
    m_busyStatus->setLineAlignment(Qt::AlignHCenter);
    m_busyStatus->setMinimumWidth(200);
    column->addWidget(m_busyStatus);
    centre->addWidget(card, 0, Qt::AlignCenter);
    // Hidden until refreshBusy finds the store generating.
    veil->hide();
    return veil;
}

void MediaPreviewArea::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // No layout does this; without it the veil would keep its old size and leave part of a grown
    // preview uncovered.
    m_veil->setGeometry(rect());
}

// The veil is fitted and raised above its siblings at each start. While visible it also receives
// the mouse events that would otherwise reach the page below.
void MediaPreviewArea::refreshBusy()
{
    m_veil->setVisible(m_media.isGenerating());
    if (m_media.isGenerating()) {
        m_veil->setGeometry(rect());
        m_veil->raise();
    }
}

// Both outcomes are remembered. Once the module has failed to load, the same notice is returned
// for later videos and loading is not tried again by this area.
QWidget* MediaPreviewArea::videoPage()
{
    if (m_video)
        return m_video;
    if (m_videoUnavailable)
        return m_videoUnavailable;
    // The player comes with the media library (Qt Multimedia), loaded with the first video.
    QString unavailable;
    if (const MediaViewsInterface* media = MediaViewsModule::seams(&unavailable)) {
        m_video = media->makeVideoPlayer(this);
        m_pages->addWidget(m_video);
        return m_video;
    }
    m_videoUnavailable = MediaViewsModule::unavailableNotice(unavailable, this);
    m_pages->addWidget(m_videoUnavailable);
    return m_videoUnavailable;
}

// Runs on selection and list changes alike, so it has to cope with being called when nothing
// relevant has changed.
void MediaPreviewArea::showSelection()
{
    const std::optional<MediaAsset> selected = m_media.selected();
    const QString path = selected ? selected->path : QString();
    // Paths are compared, not ids, because a reload gives the same file a new id. An unchanged
    // path keeps its page, so a video is not set again and a running decode is not started twice.
    // The check for the empty state lets a selection through even if its path equals the initial
    // empty m_shownPath.
    if (selected && path == m_shownPath && m_content != Content::empty)
        return;
    m_shownPath = path;
    // Raised for videos, models and an empty selection too, so that a picture still being decoded
    // cannot replace their page when it arrives.
    ++m_loadGeneration;
    // An outdated decode returns without touching this flag, so it is reset here; loadImage sets
    // it again if the new selection is a picture.
    m_loading = false;
    if (!selected) {
        m_content = Content::empty;
        if (m_video)
            m_video->clear();
        m_pages->setCurrentWidget(m_emptyPage);
        return;
    }
    if (MediaFileKind::isVideoName(path)) {
        m_content = Content::video;
        QWidget* page = videoPage();
        // m_video is still null when the module could not be loaded; the page is then the notice.
        if (m_video)
            m_video->setFile(path);
        m_pages->setCurrentWidget(page);
        return;
    }
    if (m_video)
        m_video->clear();
    if (MediaFileKind::isModelName(path)) {
        m_content = Content::model3D;
        m_modelName->setText(PathText::lastComponent(path));
        m_pages->setCurrentWidget(m_modelPage);
        return;
    }
    // Until the picture is decoded nothing is drawn, as for a file that is no image.
    m_content = Content::nothing;
    // Drops the previous picture, so its memory is not held while the next one is decoded or if
    // that one fails.
    m_image->setImage({});
    m_pages->setCurrentWidget(m_nothing);
    // The coroutine runs at once up to its first suspension, so isLoading() is already true on
    // return. The task is not awaited; the result shows up through the page switch.
    loadImage(path);
}

// The path is taken by value because the coroutine goes on after the caller's string is gone.
QCoro::Task<> MediaPreviewArea::loadImage(QString path)
{
    // Say the first picture starts with generation 5 and the user picks another, raising it to 6.
    // When the first decode ends, 5 no longer matches and its result is dropped, whichever
    // finishes first.
    const quint64 generation = m_loadGeneration;
    m_loading = true;
    // The box is computed in the capture, on the calling thread, because the widget must not be
    // read from the worker. Passing false fits the whole picture into the box instead of covering
    // it.
    auto read = [path, box = previewDecodeBox(this)] { return MediaFileKind::decodeScaled(path, box, false); };
    QImage image = co_await runBlocking(this, std::move(read));
    if (generation != m_loadGeneration)
        co_return;
    m_loading = false;
    // The file could not be decoded: the content stays at nothing and the blank page remains.
    if (image.isNull())
        co_return;
    m_content = Content::image;
    m_image->setImage(std::move(image));
    m_pages->setCurrentWidget(m_image);
}
