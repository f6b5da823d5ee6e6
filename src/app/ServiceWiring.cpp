#include "app/ServiceWiring.h"

#include "app/DuziveProcessManager.h"
#include "app/DuziveQuitCoordinator.h"

#include "platform/SecretCache.h"
#include "services/ai/AIEndpoints.h"
#include "services/ai/FrontierModelStore.h"
#include "services/app/AutoUpdateService.h"
#include "services/chat/ChatSelfLearnStore.h"
#include "services/chat/ChatSessionStore.h"
#include "services/cloud/CloudProjectSync.h"
#include "services/chat/CrashResumeChatReader.h"
#include "services/chat/GeminiVisionService.h"
#include "services/devtools/SSHHostRegistry.h"
#include "services/devtools/SSHRunner.h"
#include "services/engine/AgentEngine.h"
#include "services/engine/LocalPlanActions.h"
#include "services/engine/ToolSelection.h"
#include "services/engine/entry/ProjectReadinessHooks.h"
#include "services/gates/ResearchEngine.h"
#include "services/gates/ResearchWebSearch.h"
#include "services/generation/ProjectScaffolder.h"
#include "services/projects/ProjectDiscovery.h"
#include "services/projects/ProjectNameSanitizer.h"
#include "services/projects/ProjectRegistry.h"
#include "services/resources/MemoryStabilityService.h"
#include "services/tools/LocalChangeNote.h"
#include "services/tools/ToolRegistry.h"
#include "services/understanding/MasterTaskIntent.h"
#include "services/understanding/PathOpenerRequestRules.h"
#include "services/understanding/UnderstandingHooks.h"
#include "services/workspace/VaultUpdater.h"
#include "services/workspace/WorkspaceSettings.h"
#include "views/app/ToolDeclarations.h"
#include "views/browser/BrowserToolHandlers.h"
#include "views/browser/BrowserView.h"
#include "views/workspace/CenterPanelFactory.h"
#include "services/engine/loop/AgentLoop.h"
#include "services/engine/loop/LocalPlanRunner.h"

namespace ServiceWiring {

namespace {

// The chat store's folders as request understanding reads them (it sits below chat).
QList<UnderstandingHooks::ChatFolder> chatFoldersForUnderstanding(const QList<ChatProjectGroup>& groups)
{
    QList<UnderstandingHooks::ChatFolder> folders;
    for (const ChatProjectGroup& group : groups) {
        UnderstandingHooks::ChatFolder folder{group.projectPath, group.displayName, {}};
        for (const ChatSessionRecord& session : group.sessions)
            folder.sessions.append({session.title, ChatSessionStore::relativeTime(session.updatedAt)});
        folders.append(folder);
    }
    return folders;
}

} // namespace

void install()
{
    AIClient::installPresetEndpoints();
    AutoUpdateService::setQuitAfterInstall([] { quitAfterUpdate(DuziveQuitCoordinator::shared(), DuziveProcessManager::shared()); });
    // The keys the first views ask about are read from the keyring on the pool now, so
    // that the window never waits for it.
    SecretCache::shared().preload({FrontierModelStore::apiKeySecret(), GeminiVisionService::apiKeySecret()});
    // Each area declares its tools to the dispatcher before any agent can call one.
    ToolDeclarations::declareAll(ToolRegistry::shared(), [] { return AIClient::lanHostAddress(); });
    ToolExecutor::registerBrowserToolHandlers(ToolRegistry::shared());
    // The job parser sits below request understanding and reads the intent through it.
    MasterTaskIntent::installJobIntentReader();
    // The path resolver of the developer tools reads the request tests through a hook.
    PathOpenerRequestRules::install();
    // Request understanding and project naming sit below the areas that own these
    // keyword tests.
    UnderstandingHooks::tests().looksLikeSecurityAntivirusKeyword = &ProjectScaffolder::looksLikeSecurityAntivirusKeyword;
    UnderstandingHooks::tests().looksLikeMultiFeatureBuildRequest = &ProjectScaffolder::looksLikeMultiFeatureBuildRequest;
    UnderstandingHooks::tests().looksLikeAmbitiousBuildRequest = &ResearchEngine::looksLikeAmbitiousBuildRequest;
    // The research before ambitious builds searches the web only in the application.
    ResearchEngine::setSearchSource(ResearchWebSearch::source());
    UnderstandingHooks::tests().learnedConversationOnly = &ChatSelfLearnStore::learnedConversationOnly;
    ProjectNameSanitizer::setBrowserSecurityCalculatorComboTest(&ProjectScaffolder::looksLikeBrowserSecurityCalculatorCombo);
    ProjectNameSanitizer::setAppleProjectHooks({&ProjectScaffolder::hasXcodeProjectArtifacts,
                                                &ProjectScaffolder::resolveAppleProjectDirectory});
    // Discovery's migration forgets a personal last folder, a key the workspace owns.
    ProjectDiscovery::setLastProjectPathSetting(&WorkspaceSettings::lastProjectPath);
    UnderstandingHooks::lookups().sshHostDefaults = [](const QString& host) {
        const SSHHostRegistry::ResolvedTarget target = SSHHostRegistry::resolve(host);
        return UnderstandingHooks::SSHHostDefaults{target.user, target.identityFile};
    };
    UnderstandingHooks::lookups().chatProjectGroups = [] {
        return chatFoldersForUnderstanding(ChatSessionStore::shared().projectGroups());
    };
    UnderstandingHooks::lookups().chatRepositoryGroups = [] {
        return chatFoldersForUnderstanding(ChatSessionStore::shared().repositoryGroups());
    };
    UnderstandingHooks::lookups().normalizedChatProject = [](const QString& path) {
        return ChatSessionStore::normalizedProject(path);
    };
    // The swap step after memory relief is remembered like any answered request.
    MemoryStabilityService::setSelfLearnRecorder(&ChatSelfLearnStore::record);
    // A programming task is offered only the build tools.
    ToolSelection::install();
    installProjectReadinessHooks();
    // The vault's login check of a saved SSH credential runs through the SSH tool layer.
    VaultUpdater::setSshLoginRunner([](const QString& host, const QString& user, const QString& command,
                                       const QString& password, const CancelToken* cancel) {
        return ToolExecutor::sshRunResolved(host, user, command, QString(), password, cancel);
    });
    // The project registry sits below the chat history and prunes its chats through a hook.
    ProjectRegistry::setChatPathPruner([] { ChatSessionStore::shared().pruneMissingProjectPaths(); });
    // Crash resume sits below the chat history and reads its newest chat through a hook.
    installCrashResumeChatReader();
    // Files the agent changes inside a folder that mirrors a cloud project are pushed later.
    ToolExecutor::setLocalChangeObserver([](const QString& absPath, const std::optional<QString>& content, bool deleted) {
        CloudProjectSync::shared().noteLocalChange(absPath, content, deleted);
    });
    // The browser lives in a library above the views that build the centre column.
    CenterPanelFactory::registerPanel(MainPanel::browser, [](const CenterPanelRequest&, WorkspaceStore& workspace,
                                                             AgentEngine&, QWidget* parent) {
        return new BrowserView(&workspace, parent);
    });
}

void installWorkspaceHooks(WorkspaceStore& workspace)
{
    BrowserWiring::installShowBrowser(workspace);
}

void installEngineHooks(AgentEngine& engine)
{
    // The vault's two answers of local plans, listing and saving, come from the vault.
    engine.agentLoop().localPlans().localPlanActions().install(QStringLiteral("List project vault"),
                                      [](const LocalPlanActions::Request& request, const CancelToken&) {
                                          return VaultUpdater::formatVaultList(request.folder);
                                      });
    engine.agentLoop().localPlans().localPlanActions().install(
        QStringLiteral("Save credential to vault"), [](const LocalPlanActions::Request& request, const CancelToken& cancel) {
            const std::optional<VaultUpdater::UpdateResult> saved =
                VaultUpdater::processIfCredentialIntent(request.prompt, request.folder, true, &cancel);
            return saved ? saved->message : LocalPlanActions::credentialHintText();
        });
}

void quitAfterUpdate(DuziveQuitCoordinator& quit, DuziveProcessManager& processes)
{
    quit.setSuppressConfirmation();
    processes.shutdownAll(DuziveQuitCoordinator::toRaw(DuziveQuitCoordinator::Source::autoUpdate));
    quit.requestTerminate();
}

} // namespace ServiceWiring
