#pragma once

#include "views/common/SurfacePixmap.h"

#include <QList>
#include <QUrl>
#include <QWidget>

// The composer's input box: the rounded ground under the attachment row and the text,
// outlined in the border colour, or in the accent colour and twice as wide while files
// are dragged over it. It takes drops of files anywhere on it, the text included (the
// text itself takes the drop there; the box only lights up).
class ComposerInputBox : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal kCornerRadius = 12;
    static constexpr qreal kOutlineWidth = 1;
    static constexpr qreal kTargetedOutlineWidth = 2;

    explicit ComposerInputBox(QWidget* parent = nullptr);

    // A child that takes file drags of its own (the text): its drags light the box too.
    void watchDrags(QWidget* child);
    bool isDropTargeted() const { return m_dropTargeted; }

Q_SIGNALS:
    void dropTargetedChanged(bool targeted);
    // The file URLs of a drop on the box outside the text, on a later turn of the loop.
    void filesDropped(const QList<QUrl>& urls);

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setDropTargeted(bool targeted);
    void paintSurface(QPainter& painter) const;

    bool m_dropTargeted = false;
    // Painted again under every change of the text and the attachment row.
    SurfacePixmap m_surface;
};
