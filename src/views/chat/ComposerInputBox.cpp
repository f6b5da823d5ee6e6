/*
 * Paints the composer's box and handles file drags on it. Its own drag events and those of a
 * watched child, seen through the event filter, meet in setDropTargeted(), which repaints the box
 * and reports the change. A drop of files on the box itself ends in filesDropped, while a drop on
 * the child just turns the highlight off here.
 */
#include "views/chat/ComposerInputBox.h"

#include "services/chat/ChatAttachmentContext.h"
#include "theme/StudioTheme.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>

namespace {

bool inputBoxCarriesFiles(const QMimeData* mime)
{
    return mime && ChatAttachmentContext::urls(*mime).has_value();
}

} // namespace

ComposerInputBox::ComposerInputBox(QWidget* parent)
    : QWidget(parent)
{
    setAcceptDrops(true);
}

void ComposerInputBox::watchDrags(QWidget* child)
{
    child->installEventFilter(this);
}

void ComposerInputBox::setDropTargeted(bool targeted)
{
    // Drag events of the box and of a watched child can repeat a state; the signal goes out on a
    // real change alone.
    if (targeted == m_dropTargeted)
        return;
    m_dropTargeted = targeted;
    update();
    Q_EMIT dropTargetedChanged(targeted);
}

void ComposerInputBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_surface.draw(*this, painter, m_dropTargeted ? 1 : 0, [this](QPainter& surface) { paintSurface(surface); });
}

void ComposerInputBox::paintSurface(QPainter& painter) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    // Half the width is the inset: 0.5 for the plain outline, 1 for the targeted one.
    const qreal lineWidth = m_dropTargeted ? kTargetedOutlineWidth : kOutlineWidth;
    // The stroke lies inside the box, so the clip of the card never cuts it.
    const QRectF edge = QRectF(rect()).adjusted(lineWidth / 2, lineWidth / 2, -lineWidth / 2, -lineWidth / 2);
    QPainterPath shape;
    shape.addRoundedRect(edge, kCornerRadius, kCornerRadius);
    painter.fillPath(shape, StudioTheme::panel());
    painter.setPen(QPen(m_dropTargeted ? StudioTheme::accent() : StudioTheme::border(), lineWidth));
    painter.drawPath(shape);
}

void ComposerInputBox::dragEnterEvent(QDragEnterEvent* event)
{
    if (!inputBoxCarriesFiles(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    setDropTargeted(true);
}

void ComposerInputBox::dragMoveEvent(QDragMoveEvent* event)
{
    if (inputBoxCarriesFiles(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ComposerInputBox::dragLeaveEvent(QDragLeaveEvent*)
{
    setDropTargeted(false);
}

void ComposerInputBox::dropEvent(QDropEvent* event)
{
    // Cleared first, so that a drop refused below does not leave the box lit.
    setDropTargeted(false);
    const QMimeData* mime = event->mimeData();
    const std::optional<QList<QUrl>> urls = mime ? ChatAttachmentContext::urls(*mime) : std::nullopt;
    if (!urls) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The drop is answered first; the files go in after the event.
    const QList<QUrl> dropped = *urls;
    // Carries a copy of the list, because the mime data belongs to the drag; with `this` as
    // context the call is dropped if the box is destroyed first.
    QMetaObject::invokeMethod(this, [this, dropped] { Q_EMIT filesDropped(dropped); }, Qt::QueuedConnection);
}

bool ComposerInputBox::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
        if (inputBoxCarriesFiles(static_cast<QDragEnterEvent*>(event)->mimeData()))
            setDropTargeted(true);
        break;
    case QEvent::DragLeave:
    case QEvent::Drop:
        setDropTargeted(false);
        break;
    default:
        break;
    }
    // The filter just looks: the base class returns false here, so the child still gets its drag
    // and can take the drop.
    return QWidget::eventFilter(watched, event);
}
