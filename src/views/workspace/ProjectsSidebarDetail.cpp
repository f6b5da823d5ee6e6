/*
 * Builds a scrolling list of projects from the shared registry and runs the actions chosen on its
 * rows and header. Registry, sub-project and workspace-root signals, like the panel's own changes
 * of state, ask m_rebuild for a new pass; rebuild() then replaces the rows from the current list,
 * so no row is edited in place. Both deletions are coroutines: they record the work under way,
 * wait for the registry, and touch the panel again only through a QPointer, since it may be
 * destroyed meanwhile. Menu and click handlers hold copies of the project, because they run after
 * the function that made them has returned.
 */
#include "views/workspace/ProjectsSidebarDetail.h"

#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/PathText.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/PlatformWords.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/projects/ProjectDiscovery.h"
#include "services/projects/ProjectRegistry.h"
#include "services/projects/SubProjectStore.h"
#include "services/workspace/WorkspaceStore.h"
#include "theme/StudioFonts.h"
#include "theme/StudioIcons.h"
#include "theme/StudioTheme.h"
#include "views/workspace/DuziveContextActions.h"
#include "views/workspace/SidebarListRow.h"
#include "views/workspace/SidebarParts.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The header's row, which carries the header's menu.
class HeaderRow : public QWidget {
public:
    HeaderRow(std::function<SidebarMenu::Items()> menu, QWidget* parent) : QWidget(parent), m_menu(std::move(menu)) {}

protected:
    // The items are built anew for each popup, so the menu is never older than the click that
    // opened it.
    void contextMenuEvent(QContextMenuEvent* event) override { SidebarMenu::popup(m_menu(), this, event->globalPos()); }

private:
    std::function<SidebarMenu::Items()> m_menu;
};

} // namespace

ProjectsSidebarDetail::ProjectsSidebarDetail(WorkspaceStore& workspace, QWidget* parent)
    : QWidget(parent), m_workspace(workspace)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The header's callback may not assume the panel still exists: QPointer turns null when the
    // panel is destroyed, and the menu is then empty.
    QPointer<ProjectsSidebarDetail> self(this);
    auto* header = new HeaderRow([self] { return self ? self->headerMenu() : SidebarMenu::Items(); }, this);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(12, 0, 12, 8);
    headerRow->addWidget(SidebarParts::label(QStringLiteral("PROJECTS"), StudioFonts::caption(QFont::Bold), StudioTheme::muted(), header));
    headerRow->addStretch(1);
    // Made once and kept hidden; deleteAll() shows it for the length of its run.
    m_busy = SidebarParts::label(QStringLiteral("Deleting…"), StudioFonts::caption(), StudioTheme::muted(), header);
    m_busy->hide();
    headerRow->addWidget(m_busy);
    m_refresh = SidebarParts::headerButton(QStringLiteral("arrow.clockwise"), QStringLiteral("Refresh project list"), header);
    headerRow->addWidget(m_refresh);
    column->addWidget(header);

    const SidebarParts::ScrollList scroll = SidebarParts::scrollList(this, 2, 0);
    m_list = scroll.list;
    m_rows = scroll.rows;
    column->addWidget(scroll.area, 1);

    connect(m_refresh, &QToolButton::clicked, this, &ProjectsSidebarDetail::refreshList);
    // All three sources share one m_rebuild. The panel is the context object of each connection,
    // so none of these lambdas can run after it is destroyed.
    connect(&ProjectRegistry::shared(), &ProjectRegistry::projectsChanged, this, [this] { m_rebuild.request(); });
    connect(&SubProjectStore::shared(), &SubProjectStore::subProjectsChanged, this, [this] { m_rebuild.request(); });
    connect(&m_workspace, &WorkspaceStore::rootURLChanged, this, [this] { m_rebuild.request(); });
    // The first fill is direct, so the list already has its rows or its empty state when the
    // constructor returns.
    rebuild();
}

QString ProjectsSidebarDetail::icon(const QString& kind)
{
    static const QHash<QString, QString> symbols{
        {QStringLiteral("apple_app"), QStringLiteral("swift")},
        {QStringLiteral("voice_recorder_pro"), QStringLiteral("swift")},
        {QStringLiteral("duzive_source"), QStringLiteral("brain.head.profile")},
        {QStringLiteral("arduino"), QStringLiteral("cpu")},
        {QStringLiteral("python_server"), QStringLiteral("server.rack")},
        {QStringLiteral("html_site"), QStringLiteral("globe")},
        {QStringLiteral("cpp_app"), QStringLiteral("chevron.left.forwardslash.chevron.right")},
    };
    // A kind missing from the table, the empty string included, gets the plain folder, so a new
    // kind needs an entry only if it wants its own symbol.
    return symbols.value(kind, QStringLiteral("folder.fill"));
}

QString ProjectsSidebarDetail::displayPath(const QString& path, const QString& home)
{
    // Replacing an empty string would put "~" around every character, turning "/a" into "~/~a~",
    // so an unknown home leaves the path as it is.
    if (home.isEmpty())
        return path;
    // QString::replace edits in place, hence the copy. With home "/Users/me", "/Users/me/App"
    // becomes "~/App".
    return QString(path).replace(home, QStringLiteral("~"));
}

QString ProjectsSidebarDetail::markSymbol(Mark mark)
{
    // There is no default label, so a compiler can warn when a new Mark is left out. Mark::none
    // falls through to the empty string, which projectRow() never asks for.
    switch (mark) {
    case Mark::bulkSelected:
        return QStringLiteral("checkmark.circle");
    case Mark::open:
        return QStringLiteral("checkmark.circle.fill");
    case Mark::none:
        break;
    }
    return {};
}

QString ProjectsSidebarDetail::deleteAllMessage(qsizetype count)
{
    return QStringLiteral("Permanently delete %1 project folder(s) from disk? This cannot be undone.").arg(count);
}

QList<ScaffoldedProject> ProjectsSidebarDetail::projects() const
{
    return ProjectRegistry::shared().visibleProjects();
}

ProjectsSidebarDetail::Mark ProjectsSidebarDetail::markFor(const ScaffoldedProject& project) const
{
    // Order decides here: a project both bulk-selected and open shows the bulk mark, and its open
    // mark returns once the selection is cleared.
    if (m_bulkSelected.contains(project.path))
        return Mark::bulkSelected;
    if (m_workspace.isOpenFolder(project.path))
        return Mark::open;
    return Mark::none;
}

// The result has either no lines or exactly two, title then hint; rebuild() reads positions 0 and
// 1 without checking the length again.
QStringList ProjectsSidebarDetail::emptyLines() const
{
    if (!projects().isEmpty())
        return {};
    if (ProjectDiscovery::isPaused())
        return {QStringLiteral("Projects hidden"),
                QStringLiteral("Turn on project list in Settings → Beta, or ask the agent to create an app.")};
    return {QStringLiteral("No projects yet"),
            QStringLiteral("Ask the agent: create apple app MyApp — it appears here. Click a row to open.")};
}

SidebarMenu::Items ProjectsSidebarDetail::headerMenu()
{
    QPointer<ProjectsSidebarDetail> self(this);
    return {
        {QStringLiteral("Select All"), false, [self] {
             if (!self)
                 return;
             // Clearing first drops paths that have left the list since the last selection. The
             // set drives the marks only; confirmDeleteAll() counts the whole list, not this set.
             self->m_bulkSelected.clear();
             for (const ScaffoldedProject& project : self->projects())
                 self->m_bulkSelected.insert(project.path);
             self->m_rebuild.request();
         }},
        {QStringLiteral("Delete All from Disk…"), true, [self] {
             if (self)
                 self->confirmDeleteAll();
         }},
    };
}

SidebarMenu::Items ProjectsSidebarDetail::rowMenu(const ScaffoldedProject& project)
{
    QPointer<ProjectsSidebarDetail> self(this);
    // Renaming needs the workspace but not the panel, so it watches the store itself: a name given
    // after the panel has closed is still applied.
    QPointer<WorkspaceStore> workspace(&m_workspace);
    const QString path = project.path;
    const QString name = project.name;
    return {
        {QStringLiteral("Open"), false, [self, project] {
             if (self)
                 self->open(project);
         }},
        {PlatformWords::revealInFileManager(), false,
         [path] { Desktop::reveal(WorkspaceBoundaryGuard::normalizeWorkspacePath(path)); }},
        {QStringLiteral("Rename…"), false, [workspace, path, name] {
             DuziveContextActions::promptRename(name, [workspace, path](std::optional<QString> newName) {
                 if (newName && workspace)
                     (void)workspace->renameProject(path, *newName);
             });
         }},
        {QStringLiteral("Duplicate"), false, [path] {
             // The copy is recorded as an app project, whatever the original's kind.
             if (const std::optional<QString> copy = DuziveContextActions::duplicateItem(path))
                 ProjectRegistry::shared().record(PathText::lastComponent(*copy), *copy, QStringLiteral("apple_app"), true);
         }},
        SidebarMenuItem::divider(),
        {QStringLiteral("Remove from list"), false, [path] { ProjectRegistry::shared().removeFromList(path); }},
        {QStringLiteral("Delete from disk…"), true, [self, project] {
             // Tested at the click, not when the menu was built, so a menu left open cannot start
             // a second deletion of the same path.
             if (self && !self->isDeleting(project.path))
                 (void)self->deleteProject(project);
         }},
    };
}

void ProjectsSidebarDetail::open(const ScaffoldedProject& project)
{
    m_workspace.openProjectFolder(project.path, true, false);
}

void ProjectsSidebarDetail::refreshList()
{
    ProjectRegistry& registry = ProjectRegistry::shared();
    // The refresh comes last, so it follows both clean-up steps. The rows are not rebuilt here;
    // that is left to projectsChanged.
    registry.pruneMissing();
    registry.purgeHidden();
    registry.refresh();
}

void ProjectsSidebarDetail::confirmDeleteAll()
{
    DialogRequest request;
    request.kind = DialogRequest::Kind::question;
    request.title = QStringLiteral("Delete all projects?");
    // The count is fixed when the question is asked: with three projects listed it reads
    // "Permanently delete 3 project folder(s)…".
    request.message = deleteAllMessage(projects().size());
    request.acceptLabel = QStringLiteral("Delete All");
    request.otherLabel = QStringLiteral("Cancel");
    Dialogs::ask(request, this, [this](DialogAnswer answer) {
        // m_deletingAll is read when the answer arrives, so confirming again during a run starts
        // nothing.
        if (answer.accepted && !m_deletingAll)
            (void)deleteAll();
    });
}

// The project is taken by value so that the coroutine's frame owns it; a reference could dangle
// once the caller returns at the first suspension.
QCoro::Task<> ProjectsSidebarDetail::deleteProject(ScaffoldedProject project)
{
    QPointer<ProjectsSidebarDetail> self(this);
    // Bound before the wait, since reading m_workspace afterwards would go through a panel that
    // may no longer exist.
    WorkspaceStore& workspace = m_workspace;
    m_deleting.insert(project.path);
    m_rebuild.request();
    const ToolResult deleted = co_await ProjectRegistry::shared().deleteFromDiskInBackground(project.path, false);
    // The path is unmarked before the result is looked at, so the row loses its "Deleting…" label
    // on failure too.
    if (self) {
        self->m_deleting.remove(project.path);
        self->m_rebuild.request();
    }
    // On failure the alert shows the registry's text and the open workspace is left alone.
    if (!deleted.ok) {
        DuziveContextActions::showErrorAlert(QStringLiteral("Could not delete project"), deleted.text);
        co_return;
    }
    // The project's chats stay.
    if (workspace.isOpenFolder(project.path))
        workspace.applyLaunchProjectPolicy();
}

QCoro::Task<> ProjectsSidebarDetail::deleteAll()
{
    QPointer<ProjectsSidebarDetail> self(this);
    WorkspaceStore& workspace = m_workspace;
    m_deletingAll = true;
    m_busy->show();
    const ToolResult deleted = co_await ProjectRegistry::shared().deleteAllFromDiskInBackground(true);
    if (self) {
        self->m_deletingAll = false;
        self->m_busy->hide();
        // The selection is dropped whether or not the deletion succeeded, so no bulk mark outlasts
        // the run.
        self->m_bulkSelected.clear();
        self->m_rebuild.request();
    }
    if (!deleted.ok) {
        DuziveContextActions::showErrorAlert(QStringLiteral("Could not delete all projects"), deleted.text);
        co_return;
    }
    // With no folder open there is nothing to move away from.
    if (!workspace.rootURL())
        co_return;
    const QString root = workspace.rootURL()->toLocalFile();
    // The list is read again after the deletion. If the open root is still in it, the workspace
    // stays where it is; otherwise the launch policy picks what to show next.
    for (const ScaffoldedProject& left : ProjectRegistry::shared().visibleProjects()) {
        if (left.path == root)
            co_return;
    }
    workspace.applyLaunchProjectPolicy();
}

void ProjectsSidebarDetail::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Loading comes before cached(), whose result may still be empty; the sub-projects are then
    // not read from disk, while the registry is refreshed in either case.
    DuziveInstallLayout::loadIfNeeded();
    if (const std::optional<DuziveInstallLayout::Layout> layout = DuziveInstallLayout::cached()) {
        // Both the app bundle and the projects folder must exist, so a layout that is only partly
        // on disk does not trigger the read.
        if (QFileInfo::exists(layout->appBundlePath) && QFileInfo::exists(layout->projectsPath))
            SubProjectStore::shared().refreshFromDisk();
    }
    ProjectRegistry::shared().refresh();
}

void ProjectsSidebarDetail::rebuild()
{
    SidebarParts::clearRows(m_rows);
    const QStringList empty = emptyLines();
    if (!empty.isEmpty()) {
        auto* box = new QWidget(m_list);
        auto* lines = new QVBoxLayout(box);
        lines->setContentsMargins(12, 0, 12, 0);
        lines->setSpacing(8);
        lines->addWidget(SidebarParts::label(empty.at(0), StudioFonts::caption(), StudioTheme::muted(), box));
        QLabel* hint = SidebarParts::label(empty.at(1), StudioFonts::caption2(), StudioTheme::muted(), box);
        hint->setWordWrap(true);
        lines->addWidget(hint);
        m_rows->addWidget(box);
    } else {
        for (const ScaffoldedProject& project : projects())
            m_rows->addWidget(projectRow(project, m_list));
    }
    // Added after the rows on each pass, the stretch takes the spare height and keeps a short list
    // at the top.
    m_rows->addStretch(1);
}

QWidget* ProjectsSidebarDetail::projectRow(const ScaffoldedProject& project, QWidget* parent)
{
    auto* row = new SidebarListRow(parent);
    row->setAccessibleName(project.name);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(12, 6, 12, 6);
    line->setSpacing(8);
    auto* kind = new QLabel(row);
    kind->setFixedWidth(16);
    kind->setPixmap(StudioIcons::pixmap(icon(project.type), StudioTheme::accent(), 14));
    line->addWidget(kind);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* name = SidebarParts::label(project.name, StudioFonts::caption(QFont::Medium), StudioTheme::primaryText(), row);
    QLabel* path = SidebarParts::label(displayPath(project.path, QDir::homePath()), StudioFonts::caption2(), StudioTheme::muted(), row);
    for (QLabel* label : {name, path}) {
        // Ignored drops the text's own width from the layout, so a long name or path is cut to the
        // panel instead of widening it.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        texts->addWidget(label);
    }
    line->addLayout(texts, 1);
    if (isDeleting(project.path))
        line->addWidget(SidebarParts::label(QStringLiteral("Deleting…"), StudioFonts::caption2(), StudioTheme::muted(), row));
    // The bulk and open marks differ in both symbol and colour: accent for the first, green for
    // the second. Without a mark no label is added, leaving the width to the texts.
    const Mark mark = markFor(project);
    if (mark != Mark::none) {
        auto* symbol = new QLabel(row);
        symbol->setPixmap(StudioIcons::pixmap(markSymbol(mark),
                                              mark == Mark::open ? StudioTheme::systemGreen() : StudioTheme::accent(), 10));
        line->addWidget(symbol);
    }
    // The project is captured by value, because the reference passed in belongs to the list
    // rebuild() is walking and ends with it.
    connect(row, &SidebarListRow::clicked, this, [this, project] { open(project); });
    QPointer<ProjectsSidebarDetail> self(this);
    row->setMenuProvider([self, project] { return self ? self->rowMenu(project) : SidebarMenu::Items(); });
    return row;
}
