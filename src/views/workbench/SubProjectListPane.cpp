/*
 * Draws the sub-project store's entries as a scrolling list of pressable rows and carries out what
 * a press or a row's menu asks. Both store signals lead to rebuildRows, which resets the lazy
 * column; the column calls back into makeRow for the rows it needs, and a row's active look is
 * fixed at that moment. Rows and menu items hold a copy of their entry rather than an index, so
 * they keep naming the same entry after the list changes. Deleting is a coroutine that goes on
 * after the call returns, so it guards against the pane being gone by then.
 */
#include "views/workbench/SubProjectListPane.h"

#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "services/foundation/PlatformWords.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/projects/ProjectRegistry.h"
#include "services/projects/SubProjectStore.h"
#include "services/workspace/WorkspaceStore.h"
#include "theme/StudioFonts.h"
#include "theme/StudioIcons.h"
#include "theme/StudioStyle.h"
#include "theme/StudioTheme.h"
#include "views/common/LazyRowColumn.h"
#include "views/common/LineClampedLabel.h"
#include "views/common/PlainButton.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// One entry's row: the whole row is the button, on the panel colour while active.
class SubProjectListRow : public PlainButton {
public:
    // Takes a function rather than a finished list, so the items are worked out each time the menu
    // opens and not when the row is made.
    SubProjectListRow(std::function<QList<SubProjectListPane::MenuItem>()> menu, bool active, QWidget* parent)
        : PlainButton(parent)
        , m_menu(std::move(menu))
        , m_active(active)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // An inactive row paints nothing itself, which leaves the background behind it showing.
        if (m_active)
            QPainter(this).fillRect(rect(), StudioTheme::panel());
    }

    void contextMenuEvent(QContextMenuEvent* event) override
    {
        auto* menu = new QMenu(this);
        // popup() returns at once, so the menu has to live on the heap and delete itself on
        // closing. If the row goes first, the menu goes with it as its child.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        for (const SubProjectListPane::MenuItem& item : m_menu()) {
            if (item.title.isEmpty()) {
                menu->addSeparator();
                continue;
            }
            // Qt takes a single & in an action's title as a shortcut mark, so it is doubled: "R&D"
            // is passed as "R&&D" and shows as "R&D".
            QAction* action = menu->addAction(QString(item.title).replace(u'&', QStringLiteral("&&")));
            if (item.destructive)
                action->setIcon(StudioIcons::icon(QStringLiteral("trash"), StudioTheme::systemRed(), 14));
            // After the menu has closed, so that the delete question is not stacked on it.
            connect(action, &QAction::triggered, this, [run = item.action] { run(); }, Qt::QueuedConnection);
        }
        menu->popup(event->globalPos());
    }

private:
    std::function<QList<SubProjectListPane::MenuItem>()> m_menu;
    bool m_active;
};

} // namespace

SubProjectListPane::SubProjectListPane(SubProjectStore& subProjects, WorkspaceStore& workspace,
                                       ProjectRegistry* registry, std::function<void()> reloadTree, QWidget* parent)
    : QWidget(parent)
    , m_subProjects(subProjects)
    , m_workspace(workspace)
    , m_registry(registry)
    , m_reloadTree(std::move(reloadTree))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QLabel(QStringLiteral("SUB-PROJECTS"), this);
    header->setFont(StudioFonts::caption2(QFont::Bold));
    StudioStyle::setForeground(header, StudioTheme::muted());
    header->setContentsMargins(12, 10, 12, 6);
    column->addWidget(header);

    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget(m_scroll);
    content->setAutoFillBackground(false);
    auto* contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    LazyRowColumn::Rows rows;
    // Looks the entry up when the row is built, so the index must fit the store's list at that
    // time; rebuildRows keeps the count in step.
    rows.make = [this](qsizetype index) { return makeRow(m_subProjects.subProjects().at(index)); };
    rows.estimate = [](qsizetype) { return 26; };
    m_rows = new LazyRowColumn(*m_scroll, 2, std::move(rows), content);
    contentColumn->addWidget(m_rows);
    // The content fills the viewport when the rows are few; the stretch takes the spare height and
    // keeps them at the top.
    contentColumn->addStretch(1);
    m_scroll->setWidget(content);
    column->addWidget(m_scroll, 1);

    // A change of the active entry needs new rows too, because the highlight and the icon colour
    // are chosen only in makeRow. The signals report later changes, hence the direct first call.
    connect(&subProjects, &SubProjectStore::subProjectsChanged, this, &SubProjectListPane::rebuildRows);
    connect(&subProjects, &SubProjectStore::activeSubProjectChanged, this, &SubProjectListPane::rebuildRows);
    rebuildRows();
}

void SubProjectListPane::rebuildRows()
{
    // A handful of rows: each change draws them all anew.
    m_rows->setRows(m_subProjects.subProjects().size(), [](qsizetype) { return qsizetype(-1); });
}

bool SubProjectListPane::isActive(const SubProjectEntry& entry) const
{
    // With no active entry the answer is false for every row.
    const std::optional<SubProjectEntry>& active = m_subProjects.activeSubProject();
    return active && active->path == entry.path;
}

QWidget* SubProjectListPane::makeRow(const SubProjectEntry& entry)
{
    const bool active = isActive(entry);
    QPointer<SubProjectListPane> self(this);
    // The entry is captured by value, since the reference may not outlast the next change of the
    // store's list. The row is returned without a parent, for the lazy column to place.
    auto* row = new SubProjectListRow([self, entry] { return self ? self->menuFor(entry) : QList<MenuItem>(); },
                                      active, nullptr);
    row->setObjectName(QStringLiteral("subProjectRow"));
    row->setAccessibleName(entry.name);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(10, 6, 10, 6);
    line->setSpacing(6);
    auto* icon = new QLabel(row);
    icon->setPixmap(StudioIcons::pixmap(QStringLiteral("folder.fill"),
                                        active ? StudioTheme::accent() : StudioTheme::muted(), 11));
    line->addWidget(icon);
    auto* name = new LineClampedLabel(entry.name, 1, row);
    name->setFont(StudioFonts::caption());
    name->setColor(StudioTheme::primaryText());
    // Ignoring the label's own width keeps a long name from widening the row; the stretch gives it
    // the space the icon leaves.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    line->addWidget(name, 1);
    connect(row, &PlainButton::clicked, this, [self, entry] {
        if (self)
            self->open(entry);
    });
    return row;
}

// The actions run later, from the event queue, so those that need the pane check that it still
// exists. Revealing is static and needs only the entry. The empty third item is the divider.
QList<SubProjectListPane::MenuItem> SubProjectListPane::menuFor(const SubProjectEntry& entry)
{
    QPointer<SubProjectListPane> self(this);
    return {
        {QStringLiteral("Open"), false, [self, entry] { if (self) self->open(entry); }},
        {PlatformWords::revealInFileManager(), false, [entry] { reveal(entry); }},
        {},
        {QStringLiteral("Remove from list"), false, [self, entry] { if (self) self->removeFromList(entry); }},
        {QStringLiteral("Delete from disk…"), true, [self, entry] { if (self) (void)self->deleteFromDisk(entry); }},
    };
}

// Writes a divider as "-", so the list keeps one text per item: menuFor's five items give five
// titles, the third being "-".
QStringList SubProjectListPane::titles(const QList<MenuItem>& items)
{
    QStringList titles;
    for (const MenuItem& item : items)
        titles << (item.title.isEmpty() ? QStringLiteral("-") : item.title);
    return titles;
}

ProjectRegistry& SubProjectListPane::registry() const
{
    return m_registry ? *m_registry : ProjectRegistry::shared();
}

// The entry becomes active before the workspace turns to its folder; the tree is reloaded last, so
// that it is read after both.
void SubProjectListPane::open(const SubProjectEntry& entry)
{
    m_subProjects.activate(entry.path);
    m_workspace.openProjectFolder(entry.path, false, false);
    m_reloadTree();
}

void SubProjectListPane::reveal(const SubProjectEntry& entry)
{
    Desktop::reveal(WorkspaceBoundaryGuard::normalizeWorkspacePath(entry.path));
}

// Touches no rows itself: the list is redrawn only on the store's signals.
void SubProjectListPane::removeFromList(const SubProjectEntry& entry)
{
    registry().removeFromList(entry.path);
}

// Takes the entry by value because the coroutine outlives the call, and with it the menu action
// that passed the entry.
QCoro::Task<> SubProjectListPane::deleteFromDisk(SubProjectEntry entry)
{
    QPointer<SubProjectListPane> self(this);
    // Fetched before the wait, so that the steps after it can reach the workspace even when the
    // pane has been destroyed meanwhile.
    WorkspaceStore& workspace = m_workspace;
    const ToolResult deleted = co_await registry().deleteFromDiskInBackground(entry.path, false);
    if (!deleted.ok) {
        Dialogs::alert(QStringLiteral("Could not delete project"), deleted.text);
        co_return;
    }
    // A workspace still open on the deleted folder has to be dealt with whether or not the pane
    // survives. Reloading the tree goes through a member, so it happens only while the pane
    // exists.
    if (workspace.isOpenFolder(entry.path))
        workspace.applyLaunchProjectPolicy();
    else if (self)
        self->m_reloadTree();
}
