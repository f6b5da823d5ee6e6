/*
 * Turns a list of attachments into a row of tiles, and single attachments into small thumbnails.
 * Both paths ask preview() what to show, which decides between folder, picture and file and
 * decodes a picture near the size needed. setAttachments() replaces the whole row when the list
 * differs; makeTile() picks a face for the kind and lays a remove button over its corner. A click
 * on that button just emits the attachment's id, and the row changes when setAttachments() is
 * called with a new list.
 */
#include "views/chat/ComposerAttachmentTiles.h"

#include "services/chat/ChatAttachmentContext.h"
#include "theme/StudioFonts.h"
#include "theme/StudioIcons.h"
#include "theme/StudioStyle.h"
#include "theme/StudioTheme.h"
#include "views/common/LineClampedLabel.h"
#include "views/common/PlainButton.h"

#include <QApplication>
#include <QFileInfo>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QtMath>

namespace {

constexpr qreal kTileRadius = 10;
constexpr qreal kPillRadius = 14;
constexpr qreal kThumbRadius = 4;
constexpr int kRemoveGlyph = 15;
// The glyph with a pixel of room for its shadow on each side.
constexpr int kRemoveButtonSize = kRemoveGlyph + 2;
constexpr int kThumbSymbol = 14;
constexpr qreal kFileSymbolPoints = 15; // the title-3 text style

QString attachmentTileName(const ChatAttachment& attachment)
{
    return QFileInfo(attachment.url.toLocalFile()).fileName();
}

// `image` scaled to cover `target` with its aspect ratio kept, centred; what overflows
// falls outside `target` and is cut by the caller's clip.
QRectF attachmentTileFillRect(const QSize& image, const QRectF& target)
{
    // KeepAspectRatioByExpanding fits one side and lets the other run over. A 200 by 100 image on
    // a 72 by 72 target becomes 144 by 72 and starts 36 to the left of the target.
    const QSizeF covered = QSizeF(image).scaled(target.size(), Qt::KeepAspectRatioByExpanding);
    return QRectF(target.center().x() - covered.width() / 2, target.center().y() - covered.height() / 2,
                  covered.width(), covered.height());
}

void paintAttachmentFill(QPainter& painter, const QImage& image, const QRectF& target, qreal radius)
{
    QPainterPath clip;
    clip.addRoundedRect(target, radius, radius);
    // The clip and the render hint are undone by restore(), so a caller can go on drawing, as
    // AttachmentImageFace does with its outline.
    painter.save();
    painter.setClipPath(clip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(attachmentTileFillRect(image.size(), target), image);
    painter.restore();
}

// A picture filling its 72-point square on the tile background, outlined.
class AttachmentImageFace : public QWidget {
public:
    AttachmentImageFace(QImage image, QWidget* parent) : QWidget(parent), m_image(std::move(image))
    {
        setFixedSize(ComposerAttachmentTiles::kTileSize, ComposerAttachmentTiles::kTileSize);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A 1-wide pen is centred on its path, so the half-point inset keeps the outline within
        // the widget: in a 72-wide tile the path runs from 0.5 to 71.5 and the stroke from 0 to
        // 72.
        const QRectF square = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        StudioStyle::paintCard(painter, rect(), kTileRadius, StudioTheme::chatToolBg(), Qt::transparent);
        paintAttachmentFill(painter, m_image, square, kTileRadius);
        painter.setPen(QPen(StudioTheme::border(), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(square, kTileRadius, kTileRadius);
    }

private:
    QImage m_image;
};

// A rounded card of the tile colour with an outline, holding the widgets laid into it.
class AttachmentCardFace : public QWidget {
public:
    AttachmentCardFace(qreal radius, QWidget* parent) : QWidget(parent), m_radius(radius) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        StudioStyle::paintCard(painter, rect(), m_radius, StudioTheme::chatToolBg(), StudioTheme::border());
    }

private:
    qreal m_radius;
};

QWidget* makeFileFace(const ChatAttachment& attachment, QWidget* parent)
{
    auto* face = new AttachmentCardFace(kTileRadius, parent);
    face->setFixedSize(ComposerAttachmentTiles::kTileSize, ComposerAttachmentTiles::kTileSize);
    auto* column = new QVBoxLayout(face);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(4);
    column->addStretch(1);

    auto* symbol = new QLabel(face);
    const int symbolSize = qRound(kFileSymbolPoints);
    symbol->setPixmap(StudioIcons::pixmap(QStringLiteral("doc.fill"), StudioTheme::muted(), symbolSize));
    symbol->setAlignment(Qt::AlignCenter);
    column->addWidget(symbol, 0, Qt::AlignHCenter);

    auto* name = new LineClampedLabel(attachmentTileName(attachment), 2, face);
    name->setFont(StudioFonts::system(9));
    name->setColor(StudioTheme::muted());
    name->setLineAlignment(Qt::AlignHCenter);
    column->addWidget(name);
    column->addStretch(1);
    return face;
}

QWidget* makeFolderPill(const ChatAttachment& attachment, QWidget* parent)
{
    auto* pill = new AttachmentCardFace(kPillRadius, parent);
    auto* row = new QHBoxLayout(pill);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(6);
    auto* glyph = new QLabel(QStringLiteral("📁"), pill);
    glyph->setFont(StudioFonts::system(13));
    row->addWidget(glyph, 0, Qt::AlignVCenter);
    auto* name = new LineClampedLabel(attachmentTileName(attachment), 1, pill);
    name->setFont(StudioFonts::system(12, QFont::Medium));
    name->setColor(StudioTheme::primaryText());
    row->addWidget(name, 0, Qt::AlignVCenter);
    // No layout of the tile sizes the face, so the pill takes its hint as its size here, once both
    // labels are in. makeTile() reads width() and height() right after.
    pill->setFixedSize(pill->sizeHint());
    return pill;
}

} // namespace

ComposerAttachmentTiles::Preview ComposerAttachmentTiles::preview(const ChatAttachment& attachment,
                                                                  const QSize& fillSize)
{
    if (attachment.isDirectory)
        return {Kind::folder, {}};
    const QString path = attachment.url.toLocalFile();
    if (!ChatAttachmentContext::isImagePath(path))
        return {Kind::file, {}};
    QImageReader reader(path);
    // size() reports the stored size, before a rotation from the metadata is applied. The fill
    // sizes passed by makeTile() and attachmentThumb() are squares, so the scaled picture covers
    // them whichever way it is turned.
    reader.setAutoTransform(true);
    // Decode no more pixels than the tile shows: a photo of many megapixels would
    // otherwise be read whole for a 72-point square.
    const QSize full = reader.size();
    if (full.isValid() && !fillSize.isEmpty()) {
        const QSize covering = full.scaled(fillSize, Qt::KeepAspectRatioByExpanding);
        // Scales down, not up: 4000 by 3000 for a 72-pixel square is read as 96 by 72, while a 50
        // by 40 picture would grow to 90 by 72 and so keeps its own size.
        if (covering.width() < full.width())
            reader.setScaledSize(covering);
    }
    QImage image = reader.read();
    if (image.isNull())
        return {Kind::file, {}};
    return {Kind::image, std::move(image)};
}

QPixmap ComposerAttachmentTiles::attachmentThumb(const ChatAttachment& attachment, qreal devicePixelRatio)
{
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    // Rounded up so that the pixels do not fall short of the points: at a ratio of 1.25 the side
    // is 35, at 1.1 it is 31 for 30.8.
    const int side = qCeil(kThumbSize * ratio);
    QPixmap thumb(side, side);
    // With the ratio set before the painter opens, the drawing below is in points from 0 to 28,
    // while preview() is given the size in pixels.
    thumb.setDevicePixelRatio(ratio);
    thumb.fill(Qt::transparent);

    const Preview shown = preview(attachment, QSize(side, side));
    QPainter painter(&thumb);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF square(0, 0, kThumbSize, kThumbSize);
    if (shown.kind == Kind::image) {
        paintAttachmentFill(painter, shown.image, square, kThumbRadius);
        return thumb;
    }
    const bool folder = shown.kind == Kind::folder;
    const QPixmap symbol = StudioIcons::pixmap(folder ? QStringLiteral("folder.fill") : QStringLiteral("doc.fill"),
                                               folder ? StudioTheme::systemBlue() : StudioTheme::muted(),
                                               kThumbSymbol);
    const qreal offset = (kThumbSize - kThumbSymbol) / 2.0;
    painter.drawPixmap(QRectF(offset, offset, kThumbSymbol, kThumbSymbol), symbol, QRectF(symbol.rect()));
    return thumb;
}

void ComposerAttachmentTiles::paintFilled(QPainter& painter, const QImage& image, const QRectF& target, qreal radius)
{
    paintAttachmentFill(painter, image, target, radius);
}

ComposerAttachmentTiles::ComposerAttachmentTiles(QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // The stretch stays the last item, which keeps the tiles at the leading edge; setAttachments()
    // counts on it.
    row->addStretch(1);
}

void ComposerAttachmentTiles::setAttachments(const QList<ChatAttachment>& attachments)
{
    if (attachments == m_attachments)
        return;
    m_attachments = attachments;
    auto* row = static_cast<QHBoxLayout*>(layout());
    // Later, not now: the click that asked for a removal may still be on its way out of
    // one of these tiles.
    for (QWidget* tile : std::as_const(m_tiles)) {
        // Out of the layout and hidden at once, because the old tile lives on until the event loop
        // deletes it and would otherwise share the row with the new ones.
        row->removeWidget(tile);
        tile->hide();
        tile->deleteLater();
    }
    m_tiles.clear();
    m_kinds.clear();
    for (const ChatAttachment& attachment : std::as_const(m_attachments)) {
        Kind kind = Kind::file;
        QWidget* tile = makeTile(attachment, kind);
        // count() - 1 is the place just before the stretch: 0 in an empty row, 2 after two tiles.
        // Inserting there keeps the row in the same order as m_tiles and m_kinds.
        row->insertWidget(row->count() - 1, tile, 0, Qt::AlignVCenter);
        m_tiles.append(tile);
        m_kinds.append(kind);
    }
    updateGeometry();
}

QWidget* ComposerAttachmentTiles::makeTile(const ChatAttachment& attachment, Kind& kind)
{
    auto* tile = new QWidget(this);
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    const int pixels = qCeil(kTileSize * ratio);
    Preview shown = preview(attachment, QSize(pixels, pixels));
    kind = shown.kind;

    QWidget* face = nullptr;
    switch (kind) {
    case Kind::folder: face = makeFolderPill(attachment, tile); break;
    case Kind::image: face = new AttachmentImageFace(std::move(shown.image), tile); break;
    case Kind::file: face = makeFileFace(attachment, tile); break;
    }
    face->move(0, kRemoveOverhang);

    auto* remove = new PlainButton(tile);
    remove->setToolTip(tr("Remove"));
    remove->setAccessibleName(tr("Remove"));
    auto* glyphRow = new QHBoxLayout(remove);
    glyphRow->setContentsMargins(0, 0, 0, 0);
    auto* glyph = new QLabel(remove);
    glyph->setPixmap(StudioIcons::pixmap(QStringLiteral("xmark.circle.fill"), Qt::white, kRemoveGlyph));
    glyph->setAlignment(Qt::AlignCenter);
    glyphRow->addWidget(glyph);
    auto* shadow = new QGraphicsDropShadowEffect(remove);
    shadow->setColor(QColor(0, 0, 0, qRound(0.33 * 255)));
    shadow->setBlurRadius(2);
    shadow->setOffset(0, 0);
    remove->setGraphicsEffect(shadow);
    // For a 72-wide face the button, 17 wide, starts at 72 + 4 - 17 = 59 and ends at 76, the
    // tile's right edge.
    remove->setFixedSize(kRemoveButtonSize, kRemoveButtonSize);
    // Its top-trailing corner sits 4 points right of and above the tile's.
    remove->move(face->width() + kRemoveOverhang - kRemoveButtonSize, 0);
    remove->raise();
    // Copied by value, since `attachment` refers into m_attachments, which a later
    // setAttachments() replaces while this tile may still await deletion.
    const QUuid id = attachment.id;
    connect(remove, &PlainButton::clicked, this, [this, id] { Q_EMIT removeRequested(id); });

    // The tile has to include the overhang, as a child is clipped to its parent: a 72-point face
    // gives 76 by 76.
    tile->setFixedSize(face->width() + kRemoveOverhang, face->height() + kRemoveOverhang);
    return tile;
}
