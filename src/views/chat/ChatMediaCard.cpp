/*
 * Builds the row for a picture in the chat, starting from a file path. make() reads the file
 * through load() and lets a null image decide between the card and the text fallback. The card
 * stacks caption, picture and button, and hands the decoded image to a private widget. That widget
 * uses one fitting rule for both its layout sizes and its painting, so the space reserved matches
 * the picture drawn.
 */
#include "views/chat/ChatMediaCard.h"

#include "models/SidebarPanel.h"
#include "services/workspace/WorkspaceStore.h"
#include "theme/StudioFonts.h"
#include "theme/StudioStyle.h"
#include "theme/StudioTheme.h"
#include "views/chat/ChatPanelText.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Decoding stops at this many pixels on the longer side: the card never shows more,
// and a huge picture must not cost its full size in memory on every build of the row.
constexpr int kMediaDecodeLimit = 2048;

// The picture fitted inside its frame with its aspect ratio kept, at most 260 points
// high and never wider than the row, clipped to a radius of 10.
class MediaCardPicture : public QWidget {
public:
    MediaCardPicture(const QImage& image, QWidget* parent)
        : QWidget(parent)
        , m_image(image)
    {
        // The height follows from the width the layout grants, which the policy and
        // hasHeightForWidth() both announce.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool hasHeightForWidth() const override { return true; }
    // A 1000x500 picture in a row 400 wide gets 400x200, so 200; in a row 800 wide the cap
    // decides, 520x260, so 260. Small pictures are enlarged by the same rule.
    int heightForWidth(int width) const override { return fitted(QSize(width, ChatMediaCard::kMaxImageHeight)).height(); }
    // The width is practically unlimited here, so the height cap alone sets the preferred size:
    // 1000x500 prefers 520x260.
    QSize sizeHint() const override { return fitted(QSize(QWIDGETSIZE_MAX, ChatMediaCard::kMaxImageHeight)); }
    // Lets a narrow row shrink the picture instead of being held open by it.
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Fits to the size actually granted, not the hint, and keeps the cap even if the layout
        // makes the widget taller.
        const QSize size = fitted(QSize(width(), std::min(height(), int(ChatMediaCard::kMaxImageHeight))));
        if (size.isEmpty())
            return;
        const QRectF target(QPointF(0, 0), QSizeF(size));
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(target, 10, 10);
        painter.setClipPath(clip);
        painter.drawImage(target, m_image);
    }

private:
    QSize fitted(const QSize& frame) const
    {
        // Empty for a null image or a collapsed frame, which paintEvent() takes as nothing to
        // draw.
        if (m_image.isNull() || frame.isEmpty())
            return {0, 0};
        return m_image.size().scaled(frame, Qt::KeepAspectRatio);
    }

    QImage m_image;
};

} // namespace

ChatMediaCard::ChatMediaCard(WorkspaceStore& workspace, const QString& caption, const QImage& image, QWidget* parent)
    : ChatRoundedCard(12, StudioTheme::chatAssistantBg(), StudioTheme::border(), parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);

    m_caption = ChatPanelText::label(caption, StudioFonts::system(12.5, QFont::DemiBold), StudioTheme::systemGreen(),
                                     this);
    m_caption->setWordWrap(true);
    column->addWidget(m_caption);

    m_image = new MediaCardPicture(image, this);
    // The alignment keeps the picture at its preferred width; without it the column would stretch
    // the widget across the card.
    column->addWidget(m_image, 0, Qt::AlignLeading);

    auto* open = new QPushButton(QStringLiteral("Open Media Studio"), this);
    open->setFont(StudioFonts::system(12.5));
    open->setCursor(Qt::PointingHandCursor);
    // The store may be destroyed before the card; the pointer then turns null and a click does
    // nothing.
    QPointer<WorkspaceStore> store(&workspace);
    connect(open, &QPushButton::clicked, this, [store] {
        if (store)
            store->selectPanel(SidebarPanel::media);
    });
    column->addWidget(open, 0, Qt::AlignLeading);
    m_open = open;
}

QImage ChatMediaCard::load(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return {};
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // Asks for the dimensions before any pixels are decoded. If the format cannot tell them, the
    // size is invalid and the picture is decoded unscaled.
    const QSize size = reader.size();
    // An 8000x4000 picture decodes to 2048x1024, while 2000x1500 keeps its size. The limit is the
    // same for both sides, so a quarter turn by the auto-transform does not matter.
    if (size.isValid() && (size.width() > kMediaDecodeLimit || size.height() > kMediaDecodeLimit))
        reader.setScaledSize(size.scaled(kMediaDecodeLimit, kMediaDecodeLimit, Qt::KeepAspectRatio));
    return reader.read();
}

QWidget* ChatMediaCard::make(WorkspaceStore& workspace, const QString& caption, const QString& path, QWidget* parent)
{
    const QImage image = load(path);
    if (image.isNull())
        return new ChatMediaFallback(caption, path, parent);
    return new ChatMediaCard(workspace, caption, image, parent);
}

ChatMediaFallback::ChatMediaFallback(const QString& caption, const QString& path, QWidget* parent)
    : ChatRoundedCard(8, StudioTheme::chatToolBg(), Qt::transparent, parent)
{
    auto* inset = new QHBoxLayout(this);
    inset->setContentsMargins(12, 12, 12, 12);
    m_label = ChatPanelText::label(text(caption, path), StudioFonts::system(12.5), StudioTheme::systemGreen(), this);
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    inset->addWidget(m_label, 1);
}

QString ChatMediaFallback::text(const QString& caption, const QString& path)
{
    return QStringLiteral("✓ ") + caption + QLatin1Char('\n') + path;
}
