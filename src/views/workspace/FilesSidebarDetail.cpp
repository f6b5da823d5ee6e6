/*
 * Builds the file panel: a header with three buttons, a notice line, and beneath them either the
 * file tree or an empty state. The panel keeps no copy of the folder's state: buttons call the
 * workspace, and its signals make refreshBody and refreshTreeNotice read the current root and
 * notice afresh. The tree view follows the root through its own connection, so this class decides
 * only which page is visible.
 */
#include "views/workspace/FilesSidebarDetail.h"

#include "services/workspace/WorkspaceStore.h"
#include "theme/StudioFonts.h"
#include "theme/StudioIcons.h"
#include "theme/StudioTheme.h"
#include "views/workspace/FileTreeView.h"
#include "views/workspace/SidebarParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

FilesSidebarDetail::FilesSidebarDetail(WorkspaceStore& workspace, QWidget* parent)
    : QWidget(parent), m_workspace(workspace)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 0, 12, 8);
    header->addWidget(SidebarParts::label(QStringLiteral("FILES"), StudioFonts::caption(QFont::Bold), StudioTheme::muted(), this));
    header->addStretch(1);
    // Appends to the header on each call, so the order of the three calls below is the order of
    // the buttons from left to right.
    auto headerButton = [this, header](const QString& symbol) {
        auto* button = new QToolButton(this);
        button->setIcon(StudioIcons::icon(symbol, StudioTheme::muted(), 14));
        button->setAccessibleName(symbol);
        header->addWidget(button);
        return button;
    };
    m_newFile = headerButton(QStringLiteral("doc.badge.plus"));
    m_newFolder = headerButton(QStringLiteral("folder.badge.plus"));
    m_refresh = headerButton(QStringLiteral("arrow.clockwise"));
    column->addLayout(header);
    m_treeNotice = SidebarParts::label(QString(), StudioFonts::caption(), StudioTheme::muted(), this);
    m_treeNotice->setWordWrap(true);
    m_treeNotice->setContentsMargins(12, 0, 12, 8);
    column->addWidget(m_treeNotice);

    // Both pages are built once and live as long as the panel; refreshBody merely switches between
    // them.
    m_body = new QStackedWidget(this);
    m_tree = new FileTreeView(m_workspace, m_body);
    m_tree->setContentsMargins(8, 0, 8, 0);
    // The empty state scrolls like the tree, so a short sidebar clips neither.
    const SidebarParts::ScrollList emptyList = SidebarParts::scrollList(m_body, 12, 0);
    m_empty = emptyList.area;
    auto* emptyBox = new QWidget(emptyList.list);
    // The minimum height gives the stretches above and below the text and button room to centre
    // them, and makes the page scroll when the sidebar is shorter than that.
    emptyBox->setMinimumHeight(160);
    auto* emptyColumn = new QVBoxLayout(emptyBox);
    emptyColumn->setSpacing(12);
    emptyColumn->addStretch(1);
    m_emptyText = SidebarParts::label(QStringLiteral("No folder open"), StudioFonts::body(), StudioTheme::muted(), emptyBox);
    m_emptyText->setAlignment(Qt::AlignHCenter);
    m_emptyText->setWordWrap(true);
    emptyColumn->addWidget(m_emptyText, 0, Qt::AlignHCenter);
    m_openFolder = new QPushButton(QStringLiteral("Open Folder…"), emptyBox);
    emptyColumn->addWidget(m_openFolder, 0, Qt::AlignHCenter);
    emptyColumn->addStretch(1);
    emptyList.rows->addWidget(emptyBox);
    emptyList.rows->addStretch(1);
    m_body->addWidget(m_tree);
    m_body->addWidget(m_empty);
    // The stretch factor gives the body all height left over by the header and the notice.
    column->addWidget(m_body, 1);

    // Without a folder the store's operations do nothing, so the buttons stay as they are.
    connect(m_newFile, &QToolButton::clicked, this, [this] { (void)m_workspace.newFile(std::nullopt); });
    // std::nullopt names no folder and leaves the place to the store, whereas the row menu in
    // FileTreeView passes a path.
    connect(m_newFolder, &QToolButton::clicked, this, [this] { (void)m_workspace.newFolder(std::nullopt); });
    connect(m_refresh, &QToolButton::clicked, this, [this] { (void)m_workspace.reloadTree(); });
    connect(m_openFolder, &QPushButton::clicked, this, [this] { m_workspace.pickFolder(); });
    connect(&m_workspace, &WorkspaceStore::treeRootChanged, this, &FilesSidebarDetail::refreshBody);
    connect(&m_workspace, &WorkspaceStore::treeNoticeChanged, this, &FilesSidebarDetail::refreshTreeNotice);
    // Both run once after the connections are made, since a root or notice that is already set
    // sends no signal.
    refreshBody();
    refreshTreeNotice();
}

void FilesSidebarDetail::refreshTreeNotice()
{
    m_treeNotice->setText(m_workspace.treeNotice());
    // An empty notice is hidden rather than left blank, so that its bottom margin takes no space
    // above the tree.
    m_treeNotice->setVisible(!m_workspace.treeNotice().isEmpty());
}

bool FilesSidebarDetail::showsEmptyState() const
{
    // Compares the stack's current page instead of asking whether the widget is visible, which
    // would be false whenever the panel itself is hidden.
    return m_body->currentWidget() == m_empty;
}

// The label has a text even while the tree is shown, so this says something about the screen only
// when showsEmptyState() is true.
QString FilesSidebarDetail::emptyStateText() const
{
    return m_emptyText->text();
}

// Tells three cases apart: no root shows "No folder open", a root that is a folder shows the tree,
// and a root that is no folder shows its name as no longer on disk. The text is set before the
// page is switched, so the empty page never appears with the previous message.
void FilesSidebarDetail::refreshBody()
{
    const FileTreeNode::Ptr root = m_workspace.treeRoot();
    // A folder deleted while open reads back as a root that is no folder.
    const bool gone = root && !root->isDirectory();
    m_emptyText->setText(gone ? QStringLiteral("“%1” is no longer on disk.").arg(root->name())
                              : QStringLiteral("No folder open"));
    m_body->setCurrentWidget(root && !gone ? static_cast<QWidget*>(m_tree) : m_empty);
}
