/*
 * Turns a request for a centre panel into a new widget by trying sources in a fixed order: a
 * registered CenterPanelMaker, the built-in panels, a registered StudioPanelMaker, and last a text
 * panel saying that it is not available. The first source that gives a widget wins, so the order
 * decides who may replace whom.
 */
#include "views/workspace/CenterPanelFactory.h"

#include "services/foundation/StudioPreferences.h"
#include "services/projects/SubProjectStore.h"
#include "services/workspace/WorkspaceStore.h"
#include "platform/ServiceRegistry.h"
#include "theme/StudioFonts.h"
#include "theme/StudioStyle.h"
#include "theme/StudioTheme.h"
#include "views/workbench/CanvasMainView.h"
#include "views/workbench/EditorAreaView.h"
#include "views/workspace/AgentViewParts.h"
#include "views/workspace/CenterPlaceholderView.h"
#include "views/workspace/StudioPanelMaker.h"
#include "views/workspace/TerminalMainView.h"
#include "views/workspace/VaultPanelView.h"

#include <QLabel>

QWidget* CenterPanelFactory::create(const CenterPanelRequest& request, WorkspaceStore& workspace,
                                    const AgentViewParts& agent, QWidget* parent)
{
    // Asked before the built-in panels, so it can replace any of them; a null result passes the
    // request on.
    if (const std::shared_ptr<CenterPanelMaker> maker = ServiceRegistry::get<CenterPanelMaker>()) {
        if (QWidget* panel = maker->make(request, workspace, parent))
            return panel;
    }
    if (request.panel == MainPanel::editor)
        return request.welcome ? static_cast<QWidget*>(new CenterPlaceholderView(workspace, parent))
                               : new EditorAreaView(workspace, parent);
    // A terminal request without a shell skips this branch and goes on to the studio maker and the
    // text panel.
    if (request.panel == MainPanel::terminal && request.terminalShell) {
        auto* terminal = new TerminalMainView({agent.live, agent.runs, agent.chatPanel, agent.tasks, agent.todoQueue, agent.clearTerminalLog},
                                              *request.terminalShell, parent);
        // The shell starts in the open project's folder.
        terminal->setWorkingFolder([&workspace] {
            const std::optional<QUrl> root = workspace.rootURL();
            return root ? root->toLocalFile() : QString();
        });
        return terminal;
    }
    if (request.panel == MainPanel::canvas)
        return new CanvasMainView(workspace, SubProjectStore::shared(), StudioPreferences::shared(), parent);
    if (request.panel == MainPanel::vault)
        return new VaultPanelView(request.vaultProjectRoot, parent);
    // Reached by panels that no branch above has built, such as media or games.
    if (const std::shared_ptr<StudioPanelMaker> studios = ServiceRegistry::get<StudioPanelMaker>()) {
        if (QWidget* panel = studios->makeCenterPanel(request.panel, workspace, parent))
            return panel;
    }
    return messagePanel(notAvailableText(panelName(request.panel)), parent);
}

QWidget* CenterPanelFactory::messagePanel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setFont(StudioFonts::subheadline());
    // A label does not paint its background by default; without this the Window colour set below
    // would not show.
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, StudioTheme::editor());
    label->setPalette(palette);
    StudioStyle::setForeground(label, StudioTheme::muted());
    return label;
}

QString CenterPanelFactory::notAvailableText(const QString& name)
{
    return name + QStringLiteral(" is not available in this build yet.");
}

QString CenterPanelFactory::panelName(MainPanel panel)
{
    // There is no default case: a value not listed leaves the switch and is named by its raw form.
    switch (panel) {
    case MainPanel::editor:
        return QStringLiteral("Editor");
    case MainPanel::browser:
        return QStringLiteral("Browser");
    case MainPanel::terminal:
        return QStringLiteral("Terminal");
    case MainPanel::media:
        return QStringLiteral("Media Studio");
    case MainPanel::games:
        return QStringLiteral("Game Studio");
    case MainPanel::canvas:
        return QStringLiteral("Canvas");
    case MainPanel::vault:
        return QStringLiteral("Vault");
    }
    return toRaw(panel);
}
