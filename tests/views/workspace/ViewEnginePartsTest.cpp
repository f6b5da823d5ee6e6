#include "services/engine/AgentEngine.h"
#include "services/engine/sessions/ChatHistoryCommands.h"
#include "services/engine/sessions/ChatSessionCommands.h"
#include "views/chat/ChatComposer.h"
#include "views/chat/ChatPanelHeader.h"
#include "views/workspace/AgentCenterView.h"
#include "views/workspace/AgentViewParts.h"
#include "views/workspace/CenterPanelFactory.h"
#include "views/workspace/CenterWorkspaceColumn.h"
#include "views/workspace/DerozuSidebarIconBar.h"
#include "views/workspace/DerozuSidebarView.h"
#include "views/workspace/MainWorkspaceView.h"
#include "views/workspace/RepositoriesSidebarDetail.h"
#include "views/workspace/TerminalMainView.h"
#include "services/terminal/TerminalShellHost.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace {

// Whether `call` compiles on what a view is given, from here, where a view stands.
#define REACHABLE(name, call) \
    template <typename T>     \
    constexpr bool name = requires(T& s) { call; };

// The chat sessions: what the header and composer call, what the chat list adds, and what
// only the engine and the application may do.
REACHABLE(panelCommands, (s.startNewChat(std::nullopt), s.persistCurrentSession(std::nullopt),
                          s.lastSessionProjectPath(), s.clearChat(), s.clearAllChats(), s.sessionStore()))
REACHABLE(openOrDelete, (s.loadChatSession(QUuid(), std::nullopt), s.deleteChatSession(QUuid())))
REACHABLE(switchStore, s.setSessionStore(nullptr))
REACHABLE(restoreLaunch, s.restoreOnLaunch(std::nullopt))
REACHABLE(projectLock, s.projectLock())
REACHABLE(appWritten, s.appendAppMessage(QString()))

// The runs' parts behind the commands.
REACHABLE(todoDriver, s.todos())
REACHABLE(queuedPrompt, s.queued())

#undef REACHABLE

// What the runs' commands would be if they handed out their parts: the control that the
// checks on RunCommands fail for want of the part, not for a mistyped call.
struct RunsWithParts {
    int todos();
    int queued();
};

// The chat header and composer get the commands they call, the chat list those and its
// own two, and none of them the controller's other operations.
TEST(ViewEngineParts, TheSessionCommandsReachNothingElseOfTheController)
{
    static_assert(panelCommands<ChatSessionCommands> && !openOrDelete<ChatSessionCommands>);
    static_assert(panelCommands<ChatHistoryCommands> && openOrDelete<ChatHistoryCommands>);
    static_assert(!switchStore<ChatSessionCommands> && !restoreLaunch<ChatSessionCommands>
                  && !projectLock<ChatSessionCommands> && !appWritten<ChatSessionCommands>);
    static_assert(!switchStore<ChatHistoryCommands> && !restoreLaunch<ChatHistoryCommands>
                  && !projectLock<ChatHistoryCommands> && !appWritten<ChatHistoryCommands>);
    // The same calls compile on the controller, so each check above fails for want of the
    // operation, not for a mistyped call.
    static_assert(switchStore<ChatSessionController> && restoreLaunch<ChatSessionController>
                  && projectLock<ChatSessionController> && appWritten<ChatSessionController>
                  && openOrDelete<ChatSessionController> && panelCommands<ChatSessionController>);

    static_assert(!todoDriver<RunCommands> && !queuedPrompt<RunCommands>);
    static_assert(todoDriver<RunsWithParts> && queuedPrompt<RunsWithParts>);
    SUCCEED();
}

// The header and composer are made from the commands alone; the views that took the
// engine are made from their parts and no longer from it.
TEST(ViewEngineParts, NoViewIsMadeFromTheEngine)
{
    static_assert(std::is_constructible_v<ChatPanelHeader, const LiveState&, RunCommands&, ChatSessionCommands&,
                                          WorkspaceStore&, ModelRegistry&>);
    static_assert(std::is_constructible_v<ChatComposer, const LiveState&, RunCommands&, ChatSessionCommands&,
                                          ChatPanelActions&, ModelRegistry&, StudioPreferences&, ChatPanelController&>);

    static_assert(std::is_constructible_v<TerminalMainView, TerminalMainView::Parts, TerminalShellHost&>);
    static_assert(!std::is_constructible_v<TerminalMainView, AgentEngine&>);
    static_assert(!std::is_constructible_v<TerminalMainView::Parts, AgentEngine&>);

    static_assert(std::is_constructible_v<DerozuSidebarIconBar, WorkspaceStore&, const LiveState&,
                                          ChatSessionCommands&, StudioPreferences&>);
    static_assert(!std::is_constructible_v<DerozuSidebarIconBar, WorkspaceStore&, AgentEngine&, StudioPreferences&>);
    static_assert(std::is_constructible_v<DerozuSidebarView, WorkspaceStore&, const LiveState&, ChatHistoryCommands&,
                                          StudioPreferences&>);
    static_assert(!std::is_constructible_v<DerozuSidebarView, WorkspaceStore&, AgentEngine&, StudioPreferences&>);
    static_assert(std::is_constructible_v<RepositoriesSidebarDetail, WorkspaceStore&, const LiveState&,
                                          ChatHistoryCommands&, StudioPreferences&>);
    static_assert(!std::is_constructible_v<RepositoriesSidebarDetail, WorkspaceStore&, AgentEngine&,
                                           StudioPreferences&>);

    static_assert(!std::is_constructible_v<AgentViewParts, AgentEngine&>);
    static_assert(std::is_constructible_v<AgentCenterView, const AgentViewParts&, WorkspaceStore&, ModelRegistry&,
                                          StudioPreferences&>);
    static_assert(!std::is_constructible_v<AgentCenterView, AgentEngine&, WorkspaceStore&, ModelRegistry&,
                                           StudioPreferences&>);
    static_assert(std::is_constructible_v<CenterWorkspaceColumn, WorkspaceStore&, const AgentViewParts&,
                                          StudioPreferences&>);
    static_assert(!std::is_constructible_v<CenterWorkspaceColumn, WorkspaceStore&, AgentEngine&, StudioPreferences&>);
    static_assert(std::is_constructible_v<MainWorkspaceView, WorkspaceStore&, const AgentViewParts&, ModelRegistry&,
                                          StudioPreferences&>);
    static_assert(!std::is_constructible_v<MainWorkspaceView, WorkspaceStore&, AgentEngine&, ModelRegistry&,
                                           StudioPreferences&>);

    // A panel made above the views (the browser) is given the request and the workspace only.
    static_assert(std::is_invocable_v<decltype(&CenterPanelMaker::make), CenterPanelMaker&, const CenterPanelRequest&,
                                      WorkspaceStore&, QWidget*>);
    SUCCEED();
}

} // namespace
