/*
 * Collects text blocks in a list, the folder's before the selected tab's, and joins them with
 * newlines into one string. It reads the store's root, tabs and selection as they stand at the
 * call and changes none of them.
 */
#include "services/workspace/WorkspaceStore.h"

#include "platform/Text.h"
#include "services/tools/ListDirectory.h"
#include "services/workspace/ProjectMemoryStore.h"

#include <QStringList>
#include <algorithm>

namespace {

// How much of the open file travels with a request: a fast turn gets a smaller window.
constexpr qsizetype kAgentContextFastFileChars = 8'000;
constexpr qsizetype kAgentContextMaxFileChars = 32'000;

} // namespace

QString WorkspaceStore::projectContextForAgent(AgentMode mode, const std::optional<QString>& projectRoot) const
{
    QStringList blocks;

    std::optional<QString> folder = projectRoot;
    if (!folder && m_rootURL)
        folder = m_rootURL->toLocalFile();
    if (folder && !folder->isEmpty()) {
        blocks.append(QStringLiteral("Project root: ") + *folder);
        if (const std::optional<QString> memory = ProjectMemoryStore::contextBlock(*folder);
            memory && !memory->isEmpty())
            blocks.append(*memory);
        if (mode == AgentMode::max) {
            blocks.append(QStringLiteral("Project tree (top level):"));
            blocks.append(ToolExecutor::listDirectory(*folder).text);
        }
    }

    if (m_activeTabID) {
        const auto tab = std::find_if(m_tabs.cbegin(), m_tabs.cend(),
                                      [this](const EditorTab& candidate) { return candidate.id == *m_activeTabID; });
        // An id that matches no tab, a diff tab and a tab without a file each add nothing.
        if (tab != m_tabs.cend() && tab->url && !tab->isDiff) {
            const qsizetype limit = mode == AgentMode::max ? kAgentContextMaxFileChars : kAgentContextFastFileChars;
            blocks.append(QStringLiteral("Open file: ") + tab->url->toLocalFile());
            // The text comes from the tab, not the disk, so unsaved edits travel too. The closing
            // fence is added after the cut: 40,000 characters become 32,000 in max mode, still
            // fenced.
            blocks.append(QStringLiteral("Open file content:\n```\n") + Text::prefix(tab->text, limit)
                          + QStringLiteral("\n```"));
        }
    }
    // With no folder and no file tab the list is empty, and so is the result.
    return blocks.join(QLatin1Char('\n'));
}
