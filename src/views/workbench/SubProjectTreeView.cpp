#include "views/workbench/SubProjectTreeView.h"

#include "theme/StudioFonts.h"
#include "theme/StudioIcons.h"
#include "theme/StudioTheme.h"
#include "views/workbench/SubProjectTreeModel.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>

namespace {

constexpr int kIndent = 12;
constexpr int kChevronWidth = 12;
constexpr int kSpacing = 4;
constexpr int kIconSize = 11;
constexpr int kLineHeight = 20;

int lineStart(const QRect& line, int depth)
{
    return line.left() + depth * kIndent;
}

class SubProjectTreeLineDelegate : public QStyledItemDelegate {
public:
    SubProjectTreeLineDelegate(SubProjectTreeModel& model, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_model(model)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {100, kLineHeight}; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const SubProjectTreeRow& line = m_model.row(index.row());
        const SubProjectTreeNode& node = *line.node;
        const QRect rect = option.rect;
        const QRect chevron = SubProjectTreeView::chevronRect(rect, line.depth);
        if (node.isDirectory) {
            const QString symbol = m_model.isExpanded(&node) ? QStringLiteral("chevron.down")
                                                             : QStringLiteral("chevron.right");
            const QPixmap pixmap = StudioIcons::pixmap(symbol, StudioTheme::muted(), 9);
            painter->drawPixmap(QRect(QPoint(chevron.center().x() - 4, chevron.center().y() - 4), QSize(9, 9)), pixmap);
        }
        const QString icon = node.iconName.value_or(node.isDirectory ? QStringLiteral("folder")
                                                                     : QStringLiteral("doc.text"));
        const int iconX = chevron.right() + 1 + kSpacing;
        painter->drawPixmap(QRect(iconX, rect.center().y() - kIconSize / 2, kIconSize, kIconSize),
                            StudioIcons::pixmap(icon, StudioTheme::muted(), kIconSize));
        const QRect name = SubProjectTreeView::nameRect(rect, line.depth);
        const QFont font = node.url ? StudioFonts::monospaced(10) : StudioFonts::caption(QFont::DemiBold);
        painter->setFont(font);
        painter->setPen(StudioTheme::primaryText());
        painter->drawText(name, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                          QFontMetrics(font).elidedText(node.name, Qt::ElideRight, name.width()));
    }

private:
    SubProjectTreeModel& m_model;
};

} // namespace

SubProjectTreeView::SubProjectTreeView(QWidget* parent)
    : QListView(parent)
    , m_model(new SubProjectTreeModel(this))
{
    setModel(m_model);
    setItemDelegate(new SubProjectTreeLineDelegate(*m_model, this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSpacing(1);
    setViewportMargins(8, 8, 8, 8);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
}

QRect SubProjectTreeView::chevronRect(const QRect& line, int depth)
{
    return QRect(lineStart(line, depth), line.top(), kChevronWidth, line.height());
}

QRect SubProjectTreeView::nameRect(const QRect& line, int depth)
{
    const int left = lineStart(line, depth) + kChevronWidth + kSpacing + kIconSize + kSpacing;
    return QRect(left, line.top(), std::max(0, line.right() + 1 - left), line.height());
}

std::pair<int, SubProjectTreeView::Part> SubProjectTreeView::hit(const QPoint& position) const
{
    const QModelIndex index = indexAt(position);
    if (!index.isValid())
        return {-1, Part::none};
    const QRect line = visualRect(index);
    const int depth = m_model->row(index.row()).depth;
    if (chevronRect(line, depth).contains(position))
        return {index.row(), Part::chevron};
    const QRect name = nameRect(line, depth);
    const QFontMetrics metrics(StudioFonts::monospaced(10));
    const QString text = m_model->row(index.row()).node->name;
    const int textWidth = std::min(name.width(), metrics.horizontalAdvance(text));
    if (QRect(name.left(), name.top(), textWidth, name.height()).contains(position))
        return {index.row(), Part::name};
    return {index.row(), Part::none};
}

void SubProjectTreeView::press(int row, Part part)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    const SubProjectTreeNode& node = *m_model->row(row).node;
    if (part == Part::chevron && node.isDirectory) {
        m_model->toggle(row);
        viewport()->update();
    } else if (part == Part::name && node.url && m_onOpen) {
        m_onOpen(*node.url);
    }
}

void SubProjectTreeView::mousePressEvent(QMouseEvent* event)
{
    // No selection and no drag: the release decides.
    event->accept();
}

void SubProjectTreeView::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
}

void SubProjectTreeView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const auto [row, part] = hit(event->position().toPoint());
    press(row, part);
}
