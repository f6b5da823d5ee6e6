// Keeping the editor in the centre while the user works in it: switches the user did not
// ask for wait until the editor's tab is saved, left and no longer typed into.
#include "services/workspace/WorkspaceStore.h"

#include "platform/Clock.h"

namespace {

// A pause in typing this short is still typing: the next key is on its way.
constexpr qint64 kTypingHoldMs = 10'000;

} // namespace

bool WorkspaceStore::editorHoldsCentre() const
{
    if (m_mainPanel != MainPanel::editor)
        return false;
    const std::optional<EditorTab> tab = activeTab();
    // Only a text tab takes typing; a diff or a PDF is only read.
    if (!tab || tab->isDiff || (tab->isPDF && tab->url))
        return false;
    if (tab->dirty || m_editorFocused)
        return true;
    return m_lastTypedMs && Clock::shared().monotonicMs() - *m_lastTypedMs < kTypingHoldMs;
}

void WorkspaceStore::setEditorFocused(bool focused)
{
    m_editorFocused = focused;
}

void WorkspaceStore::offerMainPanel(MainPanel panel)
{
    if (panel != MainPanel::editor && editorHoldsCentre())
        return;
    setMainPanel(panel);
}

void WorkspaceStore::offerCanvas(const std::optional<QString>& path, const QString& content,
                                 const QString& language)
{
    fillCanvas(path, content, language);
    offerMainPanel(MainPanel::canvas);
}
