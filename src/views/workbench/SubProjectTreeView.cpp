/*
 * Shows one folder of the model's tree without its own row. showFolder gives the folder to the
 * model, makes its row the view's root and opens the levels below. An insertion handler does the
 * same for rows that arrive later, and press either folds a folder or passes a file's URL to the
 * open callback.
 */
#include "views/workbench/SubProjectTreeView.h"

#include "theme/StudioFonts.h"
#include "theme/StudioTheme.h"
#include "views/common/FileTreeModel.h"

#include <QContextMenuEvent>

SubProjectTreeView::SubProjectTreeView(QWidget* parent)
    : QTreeView(parent)
    , m_model(new FileTreeModel(this))
{
    setModel(m_model);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setIndentation(12);
    // A click already toggles a folder through press, so the view's own double-click expansion
    // would toggle it a second time.
    setExpandsOnDoubleClick(false);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setFont(StudioFonts::caption());
    setIconSize(QSize(12, 12));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setViewportMargins(8, 8, 8, 8);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QTreeView { background: transparent; color: %1; }")
                      .arg(StudioTheme::primaryText().name(QColor::HexArgb)));
    connect(this, &QTreeView::clicked, this, &SubProjectTreeView::press);
    // A folder that comes while the tree is shown opens as the tree did when it came.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex& parent, int first, int last) {
        // Depth counts the folders between the new rows and the view's root, so 0 means they are
        // direct entries of the shown folder.
        int depth = 0;
        for (QModelIndex up = parent; up.isValid() && up != rootIndex(); up = up.parent())
            ++depth;
        // Rows under a folder two levels down have depth 2 and open with 6 - 2 - 1 = 3 further
        // levels. The depth check keeps that argument from reaching -1, which Qt takes as no
        // limit.
        for (int row = first; row <= last && depth < kOpenDepth; ++row)
            expandRecursively(m_model->index(row, 0, parent), kOpenDepth - depth - 1);
    });
}

void SubProjectTreeView::showFolder(FileTreeNode::Ptr folder)
{
    m_model->setRoot(std::move(folder));
    // The folder's own row stands above its entries: it is the column's title already.
    const QModelIndex top = m_model->index(0, 0);
    setRootIndex(top);
    if (top.isValid())
        expandRecursively(top, kOpenDepth);
}

FileTreeNode::Ptr SubProjectTreeView::shownFolder() const
{
    return m_model->root();
}

void SubProjectTreeView::press(const QModelIndex& index)
{
    const FileTreeNode* node = m_model->node(index);
    // An index without a node, such as an invalid one, is ignored.
    if (!node)
        return;
    if (node->isDirectory())
        setExpanded(index, !isExpanded(index));
    else if (!node->isSynthetic && !node->isMissing && m_onOpen)
        m_onOpen(node->url());
}

void SubProjectTreeView::contextMenuEvent(QContextMenuEvent* event)
{
    // The column's tree offers no file actions; the Files sidebar does.
    event->accept();
}
