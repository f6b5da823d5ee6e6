// Bringing the workspace up to date after an agent tool changed a file.
#include "services/workspace/WorkspaceStore.h"

#include "platform/PathText.h"
#include "platform/RunBlocking.h"
#include "platform/Utf8File.h"
#include "services/docs/ProjectDocStore.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"

#include <QFileInfo>
#include <algorithm>

namespace {

// What the disk holds for the changed path, read on the pool.
struct ChangedPath {
    bool inRepository = false;
    bool isFile = false;
    std::optional<QString> text; // none when not readable as text
};

} // namespace


QCoro::Task<> WorkspaceStore::refreshGitAfterWrites()
{
    // One read of the repository at a time; writes that come meanwhile share the next.
    if (m_gitRefreshRunning) {
        m_gitRefreshWanted = true;
        co_return;
    }
    m_gitRefreshRunning = true;
    do {
        m_gitRefreshWanted = false;
        co_await refreshGit();
    } while (m_gitRefreshWanted);
    m_gitRefreshRunning = false;
}

QCoro::Task<> WorkspaceStore::agentDidModifyFile(QString path)
{
    const QString changed = WorkspaceBoundaryGuard::normalizeWorkspacePath(path);
    // Whatever the disk holds, the editor comes forward: said before the file is read, so
    // that a tool step that put the written file on the canvas a moment ago asks the
    // window for one centre, not for the canvas and then, after the read, the editor.
    setMainPanel(MainPanel::editor);
    // Only the written entry is read again: a run that writes thousands of files must not
    // list the whole folder for each of them.
    followTreeChange(changed);
    (void)refreshGitAfterWrites();
    ProjectDocStore::shared().scheduleRegenerationForFile(changed);

    // The repository to test: the open folder, or the changed file's own folder.
    const QString folder = m_rootURL ? m_rootURL->toLocalFile() : PathText::parent(changed);
    auto inspect = [folder, changed] {
        ChangedPath found;
        found.inRepository = QFileInfo::exists(PathText::join(folder, QStringLiteral(".git")));
        found.isFile = QFileInfo(changed).isFile();
        if (!found.inRepository && found.isFile)
            found.text = Utf8File::read(changed);
        return found;
    };
    const ChangedPath found = co_await runBlocking(this, std::move(inspect));
    // The tab the user is at work in stays selected.
    const bool held = editorHoldsCentre();
    if (found.inRepository) {
        setSidebarPanel(SidebarPanel::changes);
        setMainPanel(MainPanel::editor);
        co_return;
    }
    if (found.isFile) {
        const QUrl url = QUrl::fromLocalFile(changed);
        const auto open = std::find_if(m_tabs.cbegin(), m_tabs.cend(), [&](const EditorTab& tab) {
            return !tab.isDiff && tab.url && tab.url->toLocalFile() == changed;
        });
        if (open != m_tabs.cend()) {
            // The agent's version replaces unsaved edits; a file no longer text keeps the tab.
            EditorTab tab = *open;
            if (found.text && !tab.isPDF) {
                tab.text = *found.text;
                tab.dirty = false;
                tab.unreadable = false;
                setActiveTab(tab);
            }
            if (!held)
                setActiveTabID(tab.id);
        } else if (!held) {
            co_await openFile(url);
        }
    }
    setSidebarPanel(SidebarPanel::files);
    setMainPanel(MainPanel::editor);
}
