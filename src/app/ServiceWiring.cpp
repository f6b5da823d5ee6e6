#include "app/ServiceWiring.h"

#include "app/BrowserModule.h"
#include "app/BrowserModulePanelMaker.h"
#include "app/BuiltInGameBrowser.h"
#include "app/DuziveApplicationShell.h"
#include "app/DuziveProcessManager.h"
#include "app/DuziveQuitCoordinator.h"
#include "app/SelfBuildPlanActions.h"
#include "app/WorkspaceVaultSettingsPageMaker.h"
#include "views/workspace/DuziveContextActions.h"

#include "platform/SecretCache.h"
#include "services/ai/AIEndpoints.h"
#include "services/ai/FrontierModelStore.h"
#include "services/chat/ChatSelfLearnSink.h"
#include "services/chat/ChatSessionDirectory.h"
#include "services/chat/GeminiVisionService.h"
#include "services/cloud/CloudLocalChangeObserver.h"
#include "services/remote/SSHHostLogin.h"
#include "services/xcode/XcodeProjectNavigator.h"
#include "services/distribution/WindowsPortDocumentation.h"
#include "services/docs/ProjectDocGenerator.h"
#include "services/generation/ProjectDocPDF.h"
#include "services/silentfix/SilentFixRules.h"
#include "services/generation/ScaffoldTemplatePolicy.h"
#include "services/projects/SilentFixEngine.h"
#include "services/engine/AgentEngine.h"
#include "app/AreaRequestFacts.h"
#include "app/IntentProgrammingTaskTest.h"
#include "services/engine/common/LocalPlanActions.h"
#include "services/engine/entry/ProjectReadinessHooks.h"
#include "services/foundation/SandboxManager.h"
#include "services/engine/loop/AgentLoop.h"
#include "services/engine/loop/LocalPlanRunner.h"
#include "platform/ServiceRegistry.h"
#include "views/workspace/BrowserRefusal.h"
#include "services/chat/ResearchEngine.h"
#include "services/chat/ResearchWebSearch.h"
#include "services/projects/LastProjectFolder.h"
#include "services/resources/WorkerPlatformRequestRules.h"
#include "services/tools/ToolRegistry.h"
#include "services/understanding/LocalIntentRouter.h"
#include "services/understanding/MasterTaskJobIntentReader.h"
#include "app/PathOpenerRequestRules.h"
#include "services/workspace/VaultSshCredentialSource.h"
#include "app/ScaffoldToolRulesWiring.h"
#include "services/workspace/VaultUpdater.h"
#include "services/workspace/WorkspaceSettings.h"
#include "app/ToolDeclarations.h"
#include "services/media/MediaApiKeys.h"
#include "services/media/MediaCheckpoint.h"
#include "services/media/MediaFileActions.h"
#include "services/media/SDWebUIClient.h"

namespace {

// The application's shell and its process manager, the parents of what the services show
// and start.
void installShell()
{
    ServiceRegistry::set<ApplicationShell>(std::make_shared<DuziveApplicationShell>());
    // Long-lived children (the terminal's shell) are registered with the process manager,
    // which lives for the whole process.
    ServiceRegistry::set<ChildProcessRegistry>(
        std::shared_ptr<ChildProcessRegistry>(&DuziveProcessManager::shared(), [](ChildProcessRegistry*) {}));
}

// The keys the first views ask about are read from the keyring on the pool now, so that
// the window never waits for it.
void preloadFirstSecrets()
{
    SecretCache::shared().preload({FrontierModelStore::apiKeySecret(), GeminiVisionService::apiKeySecret(),
                                   MediaApiKeys::secret(MediaApiKeys::kElevenLabsApiKey),
                                   MediaApiKeys::secret(MediaApiKeys::kMeshyApiKey)});
}

// Each area declares its tools to the dispatcher before any agent can call one.
void declareTools()
{
    ToolDeclarations::declareAll(ToolRegistry::shared(), [] { return AIClient::lanHostAddress(); });
    // The browser's tools are declared now; the browser's library loads on their first call.
    BrowserModule::shared().registerToolHandlers(ToolRegistry::shared());
}

// The media library: the image presets ask the SD WebUI server which models it has
// loaded, and files are renamed, duplicated and deleted as the file context menus do.
void installMedia()
{
    MediaCheckpoint::setModelListSource(MediaGenerator::sdModelTitles);
    ServiceRegistry::set<MediaFileActions>(std::make_shared<MediaFileActions>(MediaFileActions{
        &DuziveContextActions::renameItem, &DuziveContextActions::duplicateItem, &DuziveContextActions::deleteItem}));
}

// What the reading of a request asks of the areas above it: the job's intent, how paths
// open, the request's facts, and the rules of scaffolds and workers.
void installRequestRules()
{
    ServiceRegistry::set<JobIntentReader>(std::make_shared<MasterTaskJobIntentReader>());
    ServiceRegistry::set<PathOpener::RequestRules>(std::make_shared<PathOpener::RequestRules>(PathOpenerRequestRules::rules()));
    ServiceRegistry::set<RequestFacts>(std::make_shared<AreaRequestFacts>());
    ServiceRegistry::set<ScaffoldTemplatePolicy>(std::make_shared<ScaffoldTemplatePolicy>(ScaffoldTemplatePolicy{
        &LocalIntentRouter::prefersTemplateFirstScaffold, [] {
            const std::shared_ptr<RequestFacts> facts = RequestFacts::registered();
            return facts && facts->remoteModelActive();
        }}));
    ServiceRegistry::set<ScaffoldToolRules>(std::make_shared<ScaffoldToolRules>(ScaffoldToolRulesWiring::rules()));
    ServiceRegistry::set<WorkerRequestRules>(std::make_shared<WorkerPlatformRequestRules>());
}

// What the agent's runs reach of the areas above them: research, the quiet repairs, the
// last project, learning, tests, readiness, SSH, the chats and the cloud's change log.
void installAgentServices()
{
    // The research before ambitious builds searches the web only in the application.
    ResearchEngine::setSearchSource(ResearchWebSearch::source());
    // Known tool and build failures are repaired quietly; a missing project is scaffolded.
    SilentFixRules::install(SilentFixEngine::shared());
    ServiceRegistry::set<LastProjectFolder>(std::make_shared<LastProjectFolder>(WorkspaceSettings::lastProjectPath));
    ServiceRegistry::set<SelfLearnSink>(std::make_shared<ChatSelfLearnSink>());
    ServiceRegistry::set<ProgrammingTaskTest>(std::make_shared<IntentProgrammingTaskTest>());
    ServiceRegistry::set<ProjectBuildStatus::ReadinessHooks>(
        std::make_shared<ProjectBuildStatus::ReadinessHooks>(projectReadinessHooks()));
    ServiceRegistry::set<SshLogin>(std::make_shared<SSHHostLogin>());
    // "ssh_run" logs in with a password stored in the project's vault.
    ServiceRegistry::set<SshCredentialSource>(std::make_shared<VaultSshCredentialSource>());
    ServiceRegistry::set<ChatDirectory>(std::make_shared<ChatSessionDirectory>());
    ServiceRegistry::set<ToolExecutor::LocalChangeObserver>(std::make_shared<CloudLocalChangeObserver>());
}

// The built-in browser: its panel, its refusal as root, and the games' pages it opens.
void installBrowser()
{
    // The browser panel's first opening loads the browser's library.
    ServiceRegistry::set<CenterPanelMaker>(std::make_shared<BrowserModulePanelMaker>(BrowserModule::shared()));
    ServiceRegistry::set<BrowserRefusal>(std::make_shared<BrowserRefusal>(BrowserRefusal{[]() -> std::optional<QString> {
        if (!BrowserModule::processIsRoot())
            return std::nullopt;
        return BrowserModule::rootReason();
    }}));
    // A game's page opens in the built-in browser where the desktop has none.
    ServiceRegistry::set<GamePageOpener::BuiltInBrowser>(std::make_shared<BuiltInGameBrowser>(BrowserModule::shared()));
}

// The pages and documents the settings and the Windows port make.
void installProjectDocuments()
{
    // Until the main workspace is shown no project is open: the Projects folder's vault.
    ServiceRegistry::set<VaultSettingsPageMaker>(std::make_shared<WorkspaceVaultSettingsPageMaker>());
    // A Windows port refreshes the project's documentation, carries its architecture PDF
    // and lists its Xcode targets.
    ServiceRegistry::set<WindowsPortDocumentation>(std::make_shared<WindowsPortDocumentation>(WindowsPortDocumentation{
        [](const QString& root) { (void)ProjectDocGenerator::generateAll(root); },
        [](const QString& root, const QString& savePath) { (void)ProjectDocPDF::generate(root, savePath, QStringLiteral("windows")); },
        &XcodeProjectNavigator::targetNames}));
}

} // namespace

namespace ServiceWiring {

void install()
{
    AIClient::installPresetEndpoints();
    // The services reach the areas above them through the interfaces registered here.
    installShell();
    preloadFirstSecrets();
    declareTools();
    installMedia();
    installRequestRules();
    installAgentServices();
    installBrowser();
    installProjectDocuments();
}

void installEngineHooks(AgentEngine& engine)
{
    LocalPlanActions& actions = engine.agentLoop().localPlans().localPlanActions();
    // The vault's two answers of local plans, listing and saving, come from the vault.
    actions.install(QStringLiteral("List project vault"), [](const LocalPlanActions::Request& request, const CancelToken&) {
        return ToolResult::success(VaultUpdater::formatVaultList(request.folder));
    });
    actions.install(
        QStringLiteral("Save credential to vault"), [](const LocalPlanActions::Request& request, const CancelToken& cancel) {
            const std::optional<VaultUpdater::UpdateResult> saved =
                VaultUpdater::processIfCredentialIntent(request.prompt, request.folder, true, &cancel);
            if (!saved)
                return ToolResult::failure(LocalPlanActions::credentialHintText());
            return ToolResult{saved->stored, saved->message, {}};
        });
    // Promoting the sandbox over the program's own source; a request from another device
    // is confirmed here first (the actions' own origin gate).
    actions.install(
        QStringLiteral("Apply sandbox to master"),
        [](const LocalPlanActions::Request&, const CancelToken&) {
            const SandboxManager::ApplyResult applied = SandboxManager::applyChangesToMaster();
            return ToolResult{applied.applied, applied.text, {}};
        });
    SelfBuildPlanActions::install(actions);
}

void quitAfterUpdate(DuziveQuitCoordinator& quit, DuziveProcessManager& processes)
{
    quit.setSuppressConfirmation();
    processes.shutdownAll(DuziveQuitCoordinator::toRaw(DuziveQuitCoordinator::Source::autoUpdate));
    quit.requestTerminate();
}

} // namespace ServiceWiring
