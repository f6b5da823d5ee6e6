// The editor tabs: opening files by kind, the selected tab, editing, saving and closing.
#include "services/workspace/WorkspaceStore.h"

#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/NotificationHub.h"
#include "platform/RunBlocking.h"
#include "platform/Utf8File.h"
#include "services/distribution/DistributionNotifications.h"
#include "services/docs/ProjectDocStore.h"
#include "services/projects/KnownProjectsRegistry.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace {

// What a file holds for a text tab or the canvas: its text, or nothing (and "unreadable")
// when it exists but is not a regular UTF-8 file of a readable size. A missing file is
// simply empty: writing it later destroys nothing.
struct FileText {
    QString text;
    bool unreadable = false;
};

FileText readFileText(const QString& path)
{
    if (!QFileInfo::exists(path))
        return {};
    if (std::optional<QString> text = Utf8File::read(path))
        return {*text, false};
    return {QString(), true};
}

} // namespace

void WorkspaceStore::appendTab(const EditorTab& tab)
{
    QList<EditorTab> tabs = m_tabs;
    tabs.append(tab);
    setTabs(tabs);
    setActiveTabID(tab.id);
}

QCoro::Task<> WorkspaceStore::openFile(QUrl requested)
{
    // Copied before the first suspension: the caller's URL may be a temporary.
    const QUrl url = requested;
    const QString path = url.toLocalFile();
    const QString extension = QFileInfo(path).suffix().toLower();
    if (extension == QLatin1String("pdf")) {
        openPDF(url);
        co_return;
    }
    // Markdown too opens in an editable tab: the canvas shows it read-only, where typing
    // would go nowhere.
    setMainPanel(MainPanel::editor);
    setSidebarPanel(SidebarPanel::files);
    const auto open = [&] {
        return std::find_if(m_tabs.cbegin(), m_tabs.cend(),
                            [&](const EditorTab& tab) { return tab.url == url && !tab.isDiff; });
    };
    if (const auto existing = open(); existing != m_tabs.cend()) {
        setActiveTabID(existing->id);
        co_return;
    }
    auto read = [path] { return readFileText(path); };
    const FileText file = co_await runBlocking(this, std::move(read));
    // The same file may have been opened while this one was read.
    if (const auto existing = open(); existing != m_tabs.cend()) {
        setActiveTabID(existing->id);
        co_return;
    }
    EditorTab tab;
    tab.id = QUuid::createUuid();
    tab.url = url;
    tab.title = QFileInfo(path).fileName();
    tab.text = file.text;
    tab.unreadable = file.unreadable;
    appendTab(tab);
}

void WorkspaceStore::openPDF(const QUrl& url)
{
    setMainPanel(MainPanel::editor);
    setSidebarPanel(SidebarPanel::files);
    const auto existing = std::find_if(m_tabs.cbegin(), m_tabs.cend(),
                                       [&](const EditorTab& tab) { return tab.url == url && tab.isPDF; });
    if (existing != m_tabs.cend()) {
        setActiveTabID(existing->id);
        return;
    }
    EditorTab tab;
    tab.id = QUuid::createUuid();
    tab.url = url;
    tab.title = QFileInfo(url.toLocalFile()).fileName();
    tab.isPDF = true;
    appendTab(tab);
}

std::optional<EditorTab> WorkspaceStore::activeTab() const
{
    if (!m_activeTabID)
        return std::nullopt;
    const auto found = std::find_if(m_tabs.cbegin(), m_tabs.cend(),
                                    [&](const EditorTab& tab) { return tab.id == *m_activeTabID; });
    if (found == m_tabs.cend())
        return std::nullopt;
    return *found;
}

void WorkspaceStore::setActiveTab(const std::optional<EditorTab>& tab)
{
    if (!tab)
        return;
    const auto found = std::find_if(m_tabs.begin(), m_tabs.end(), [&](const EditorTab& t) { return t.id == tab->id; });
    if (found == m_tabs.end())
        return;
    *found = *tab;
    Q_EMIT tabsChanged();
}

void WorkspaceStore::updateActiveText(const QString& text)
{
    std::optional<EditorTab> tab = activeTab();
    if (!tab)
        return;
    tab->text = text;
    tab->dirty = true;
    m_lastTypedMs = Clock::shared().monotonicMs();
    setActiveTab(tab);
}

void WorkspaceStore::closeTab(const QUuid& id)
{
    QList<EditorTab> tabs = m_tabs;
    tabs.removeIf([&](const EditorTab& tab) { return tab.id == id; });
    setTabs(tabs);
    if (m_activeTabID == id)
        setActiveTabID(tabs.isEmpty() ? std::nullopt : std::optional<QUuid>(tabs.constLast().id));
}

QCoro::Task<bool> WorkspaceStore::saveActiveTab()
{
    const std::optional<EditorTab> active = activeTab();
    if (!active || !active->url || !active->url->isLocalFile() || active->isPDF || active->isDiff)
        co_return false;
    // Saving is for the tab on screen: with the canvas (or any other panel) in the centre,
    // Ctrl+S would write a hidden tab over the file that is shown.
    if (m_mainPanel != MainPanel::editor)
        co_return false;
    const QString path = active->url->toLocalFile();
    if (active->unreadable) {
        Dialogs::alert(QStringLiteral("Could not save %1").arg(active->title),
                       QStringLiteral("%1 was not opened as text, so saving it would replace what it holds.").arg(path));
        co_return false;
    }
    const QString text = active->text;
    // The atomic replace syncs the file to disk, which must not stall the window. A folder
    // removed since the file was opened is made again.
    auto write = [path, text]() -> std::optional<QString> {
        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            return QStringLiteral("its folder could not be created.");
        return Utf8File::writeAtomically(path, text);
    };
    const std::optional<QString> failure = co_await runBlocking(this, std::move(write));
    if (failure) {
        Dialogs::alert(QStringLiteral("Could not save %1").arg(active->title), path + QStringLiteral(": ") + *failure);
        co_return false;
    }
    // The tab may have closed or changed while the file was written: only the text that
    // reached the disk counts as saved.
    for (EditorTab& tab : m_tabs) {
        if (tab.id == active->id && tab.text == text) {
            tab.dirty = false;
            Q_EMIT tabsChanged();
            break;
        }
    }
    ProjectDocStore::shared().scheduleRegenerationForFile(path);
    if (KnownProjectsRegistry::isDuziveSourcePath(path))
        NotificationHub::shared().post(QLatin1String(DistributionNotifications::duziveSourceFileSaved),
                                       {{QStringLiteral("path"), path}});
    co_return true;
}
