#pragma once

#include "models/ChatAttachment.h"

#include <QImage>
#include <QList>
#include <QPixmap>
#include <QSize>
#include <QWidget>

class QPainter;

// The composer's row of the files and folders that go out with the next prompt: a pill
// per folder, a 72-point preview per picture and a 72-point tile with the document
// symbol and the name per other file, each with a remove button overhanging its
// top-trailing corner. It shows what it is given and asks for removals by id; the panel
// owns the list.
class ComposerAttachmentTiles : public QWidget {
    Q_OBJECT

public:
    enum class Kind { folder, image, file };

    // What a tile or thumbnail shows. A picture needs an image extension and a decode
    // that succeeds (a file that is gone, damaged or in a format this build cannot read,
    // such as HEIC, shows as a file). The image is decoded at about `fillSize`, enough to
    // fill it; an empty size decodes it whole.
    struct Preview {
        Kind kind = Kind::file;
        QImage image; // set for Kind::image
    };
    static Preview preview(const ChatAttachment& attachment, const QSize& fillSize);

    // The 28-point icon of an attachment in the bubbles and the queue bar: the picture
    // scaled to fill and cropped with rounded corners, else a blue folder or a muted
    // document symbol. Drawn at `devicePixelRatio`.
    static QPixmap attachmentThumb(const ChatAttachment& attachment, qreal devicePixelRatio = 1.0);
    // `image` scaled to cover `target` (aspect kept, overflow cropped) inside a rounded
    // clip of `radius`: how every attachment picture is drawn.
    static void paintFilled(QPainter& painter, const QImage& image, const QRectF& target, qreal radius);

    static constexpr int kTileSize = 72;
    static constexpr int kThumbSize = 28;
    // How far the remove button overhangs the tile to the right and above.
    static constexpr int kRemoveOverhang = 4;

    explicit ComposerAttachmentTiles(QWidget* parent = nullptr);

    void setAttachments(const QList<ChatAttachment>& attachments);
    const QList<ChatAttachment>& attachments() const { return m_attachments; }
    // The tiles in list order; each holds its attachment view and its remove button.
    QList<QWidget*> tiles() const { return m_tiles; }
    // What each tile shows, in list order.
    QList<Kind> tileKinds() const { return m_kinds; }

Q_SIGNALS:
    void removeRequested(const QUuid& id);

private:
    QWidget* makeTile(const ChatAttachment& attachment, Kind& kind);

    QList<ChatAttachment> m_attachments;
    QList<QWidget*> m_tiles;
    QList<Kind> m_kinds;
};
