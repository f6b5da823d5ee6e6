/*
 * Drives the implementation gate end to end on real project folders: the gate audits the sources,
 * prompts a scripted model, runs a scripted build tool and audits again until the project passes
 * or the attempts run out. The fixture prepares the engine and the model, then each gate test
 * makes a project, scripts the build where it matters and runs the gate. Results are read back
 * from the recorded model conversations, build arguments, mission log, chat messages and
 * PROJECT.md. A separate table test checks the checklist text that goes into the gate's prompts.
 */
#include "engine/AgentToolFixture.h"
#include "services/engine/loop/ImplementationGate.h"

#include "platform/UserDefaults.h"
#include "platform/Utf8File.h"
#include "services/ai/AIEndpoints.h"
#include "services/engine/loop/ImplementationGateSettings.h"
#include "services/engine/loop/ImplementationMandate.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/routing/ModelRegistry.h"
#include "support/ClosedModelRoutes.h"
#include "support/RunPartsSeed.h"
#include "support/ScriptedModelServer.h"

#include <QFileInfo>
#include <functional>
#include <map>

namespace {

using GateConversation = QList<QMap<QString, QString>>;

// Serves both as the filter in attemptPrompts() and as the head of the expected prompts. It ends
// just before the attempt number, so a test appends "1/3)" or "1/1)". If the gate's wording
// changes, the filter matches nothing and the prompt counts drop to zero.
const QString kGatePromptStart = "IMPLEMENTATION GATE — MANDATORY Swift code (attempt ";

// The gate against a scripted model and a scripted build tool, on real project folders
// that the real smoke audit reads.
class AgentEngineImplementationGateTest : public AgentToolFixture {
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because the lines below and makeProject() use its
        // engine and projects folder.
        AgentToolFixture::SetUp();
        // Every route other than the scripted server leads to a closed loopback port.
        closeModelRoutes();
        // The model answers with plain text whatever it is asked, so it claims success without
        // writing a file. The audit result can therefore change between attempts only when a build
        // callback writes something.
        model.alwaysText("The sources are written.");
        profile = model.profile("Gate Model");
        registry.setProfiles({profile});
        engine->bindRegistry(&registry);
    }

    // A generated project under the projects folder: project.yml and three sources, so
    // it is no bootstrap shell; what its kind needs is up to `extra`.
    QString makeProject(const QString& name, const std::map<QString, QByteArray>& extra = {})
    {
        const QString root = projects + "/" + name;
        // None of these sources mentions CalculatorEngine, so a calculator project made from the
        // defaults alone fails its audit with "calculator missing CalculatorEngine".
        std::map<QString, QByteArray> files{
            {"project.yml", "name: App\n"},
            {"Sources/App.swift", "import SwiftUI\n@main struct TheApp: App {}\n"},
            {"Sources/Model.swift", "struct Item {}\n"},
            {"Sources/Store.swift", "final class Store {}\n"},
        };
        // Extras are merged after the defaults, so an extra with the same path replaces the
        // default file instead of adding a second one.
        for (const auto& [path, bytes] : extra)
            files[path] = bytes;
        // A failed write is reported but does not stop the helper, so later failures in the same
        // test may only be a consequence of it.
        for (const auto& [path, bytes] : files)
            EXPECT_TRUE(writeTestFile(root + "/" + path, bytes));
        return root;
    }

    // The scripted build: records its arguments and runs `onBuild` (call number from 1).
    void scriptBuild(std::function<QString(int call, const ToolExecutor::ToolCall&)> onBuild)
    {
        // The tool is held in a member because it must outlive this call: the gate reaches it
        // later, while gate() runs. The callback is copied into the lambda for the same reason.
        buildTool = std::make_unique<ScriptedTool>("build_project", [this, onBuild](const ToolExecutor::ToolCall& call) {
            // Recording comes before the callback, so the list size is already 1 on the first
            // build and can serve as the call number.
            builds.append(call.args);
            return onBuild(int(builds.size()), call);
        });
    }

    // Blocks until the gate's coroutine finishes. True means the project passes or is none of the
    // gate's business; false means it still fails when the gate gives up.
    bool gate(const QString& root, const QString& task)
    {
        return QCoro::waitFor(engine->agentLoop().implementationGate().ensureProjectFunctionalGate(root, task, profile));
    }

    // The first user message of every model request that opened a gate attempt.
    QStringList attemptPrompts() const
    {
        // One attempt can send several model requests that all repeat its opening user message, so
        // equal prompts are collapsed. Separate attempts stay apart because their number is part
        // of the text: "1/3)" and "2/3)" give two entries. The size check comes first because the
        // user message is read at index 1.
        QStringList prompts;
        for (const GateConversation& conversation : model.conversations()) {
            if (conversation.size() > 1 && conversation[1].value("role") == "user"
                && conversation[1].value("content").startsWith(kGatePromptStart)
                && !prompts.contains(conversation[1].value("content")))
                prompts.append(conversation[1].value("content"));
        }
        return prompts;
    }

    QStringList hyperLines(const QString& start) const
    {
        // Matches the text anywhere in a line, not just at its start, since log lines can open
        // with a symbol such as "⚠️".
        QStringList lines;
        for (const QString& line : engine->live().hyperMissionLog()) {
            if (line.contains(start))
                lines.append(line);
        }
        return lines;
    }

    QList<ChatMessage> incompleteMessages() const
    {
        // Returns whole messages, not just their text, so that a test can check the role as well.
        QList<ChatMessage> found;
        for (const ChatMessage& message : engine->live().messages()) {
            if (message.text.startsWith("⚠️ **Implementation incomplete**"))
                found.append(message);
        }
        return found;
    }

    ScriptedModelServer model;
    ModelProfile profile;
    ModelRegistry registry;
    std::unique_ptr<ScriptedTool> buildTool;
    // Arguments of each build call in call order; an empty list proves that the gate never reached
    // the build.
    QList<ToolExecutor::ToolArgs> builds;
};

} // namespace

// Both builds report success, yet the first attempt does not end the gate: the audit decides, not
// the build output. Attempt 1 builds and still lacks the engine, attempt 2 builds and gains it,
// and the third allowed attempt is never opened.
TEST_F(AgentEngineImplementationGateTest, CuredOnTheSecondAttemptWritesTheSummary)
{
    const QString root = makeProject("TaxCalculator");
    // The second build finds the engine the agent was told to write.
    scriptBuild([root](int call, const ToolExecutor::ToolCall&) {
        // The file is written while the build is running, so the audit that follows the second
        // build is the first to see it.
        if (call == 2)
            writeTestFile(root + "/Sources/CalculatorEngine.swift", "struct CalculatorEngine {}\n");
        return QStringLiteral("✅ BUILD SUCCEEDED");
    });

    EXPECT_TRUE(gate(root, "Build me a tax calculator"));

    const QStringList prompts = attemptPrompts();
    // This has to be an assertion that ends the test, because the loop below indexes both prompts.
    ASSERT_EQ(prompts.size(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const QString& prompt = prompts[i];
        EXPECT_TRUE(prompt.startsWith(kGatePromptStart + QString::number(i + 1) + "/3)\n\nThe project still has a "
                                                                                 "PLACEHOLDER SHELL"));
        // Only the calculator row of the checklist, then the docs context and the task.
        EXPECT_TRUE(prompt.contains("with working UI\n• Calculator: CalculatorEngine + keypad, standard math "
                                    "operations\n\n## Existing Swift files\n"));
        // The task ends in "calculator" with no space after it, so it matches the calculator row
        // and no other. The general fallback row is absent because a named row was found, and the
        // companion block because this is no companion project.
        EXPECT_FALSE(prompt.contains("• Browser"));
        EXPECT_FALSE(prompt.contains("• Implement every feature"));
        EXPECT_FALSE(prompt.contains("DUZIVEMobile iOS companion"));
        EXPECT_TRUE(prompt.endsWith("\n\nOriginal task: Build me a tax calculator\n\nSmoke issues to fix: "
                                    "calculator missing CalculatorEngine"));
    }
    ASSERT_EQ(builds.size(), 2);
    // The gate hands the build a normalised path, so the raw root may differ from it in spelling.
    const QString normalised = WorkspaceBoundaryGuard::normalizeWorkspacePath(root);
    EXPECT_EQ(builds[0].value("path").toString(), normalised);
    EXPECT_EQ(builds[0].value("project_type").toString(), "xcode_swift");
    // A failure is logged when an attempt opens, so two attempts give two lines; the passing audit
    // after the second build adds none.
    EXPECT_EQ(hyperLines("Smoke test failed").size(), 2);
    EXPECT_EQ(hyperLines("Smoke test failed")[0],
              "⚠️ Smoke test failed (attempt 1/3): calculator missing CalculatorEngine");
    // A missing summary becomes empty text, so the two checks below fail cleanly rather than
    // reading an empty optional.
    const QString summary = Utf8File::read(root + "/PROJECT.md").value_or("");
    EXPECT_TRUE(summary.startsWith("# TaxCalculator\n"));
    EXPECT_TRUE(summary.contains("- **Smoke test:** PASS\n"));
    EXPECT_TRUE(incompleteMessages().isEmpty());
    EXPECT_EQ(engine->terminalStream().depth(), 0);
}

// The refusal is recognised from the text the build tool returns. It ends the gate after one of
// three attempts, since repeating the build could not move the project inside the workspace.
TEST_F(AgentEngineImplementationGateTest, BoundaryRefusalStopsAfterOneAttempt)
{
    const QString root = makeProject("TaxCalculator");
    scriptBuild([](int, const ToolExecutor::ToolCall&) {
        return QStringLiteral("Error: Outside DUZIVE workspace — builds stay in the Projects folder");
    });

    EXPECT_FALSE(gate(root, "Build me a tax calculator"));

    EXPECT_EQ(attemptPrompts().size(), 1);
    EXPECT_EQ(builds.size(), 1);
    EXPECT_EQ(hyperLines("Implementation gate stopped — workspace boundary block is not retryable").size(), 1);
    const QList<ChatMessage> incomplete = incompleteMessages();
    ASSERT_EQ(incomplete.size(), 1);
    EXPECT_TRUE(incomplete[0].text.contains("• calculator missing CalculatorEngine"));
    // The summary belongs to a cured project, so a gate that gives up leaves none behind.
    EXPECT_FALSE(QFileInfo::exists(root + "/PROJECT.md"));
    EXPECT_EQ(engine->terminalStream().depth(), 0);
}

TEST_F(AgentEngineImplementationGateTest, WithoutARegistryNothingIsRetried)
{
    // Replaces the engine that SetUp() had bound to the registry. The profile is still passed to
    // the gate, but without a registry no model request is made and no build follows.
    engine = std::make_unique<AgentEngine>(); // never given a registry
    const QString root = makeProject("TaxCalculator");
    scriptBuild([](int, const ToolExecutor::ToolCall&) { return QStringLiteral("✅ BUILD SUCCEEDED"); });

    EXPECT_FALSE(gate(root, "Build me a tax calculator"));

    EXPECT_TRUE(model.conversations().isEmpty());
    EXPECT_TRUE(builds.isEmpty());
    const QList<ChatMessage> incomplete = incompleteMessages();
    ASSERT_EQ(incomplete.size(), 1);
    EXPECT_EQ(incomplete[0].role, ChatMessageRole::assistant);
    // The message names the root exactly as the caller gave it. Its wording stays the same even
    // though no attempt was made here.
    EXPECT_EQ(incomplete[0].text, "⚠️ **Implementation incomplete** — smoke test still fails after retries:\n"
                                  "• calculator missing CalculatorEngine\n\nProject: `"
                                      + root
                                      + "`\nOpen the project and ask DUZIVE to finish implementation, or retry "
                                        "the build task.");
    EXPECT_EQ(engine->terminalStream().depth(), 0);
}

// Three ways to pass without work: an empty root, a folder without project.yml, and a project
// whose first audit already succeeds.
TEST_F(AgentEngineImplementationGateTest, ProjectsOutsideTheGateOrAlreadyWorkingPassUntouched)
{
    scriptBuild([](int, const ToolExecutor::ToolCall&) { return QStringLiteral("✅ BUILD SUCCEEDED"); });
    // No project.yml: not a generated Xcode project, however broken.
    const QString plain = projects + "/Calculator";
    writeTestFile(plain + "/notes.txt", "todo");
    // The extra source supplies the one thing the calculator audit misses in the default files.
    const QString working = makeProject("TaxCalculator", {{"Sources/CalculatorEngine.swift", "struct CalculatorEngine {}"}});

    EXPECT_TRUE(gate("", "Build me a calculator"));
    EXPECT_TRUE(gate(plain, "Build me a calculator"));
    EXPECT_TRUE(gate(working, "Build me a calculator"));

    EXPECT_TRUE(model.conversations().isEmpty());
    EXPECT_TRUE(builds.isEmpty());
    // A project that passes at once gets no summary; PROJECT.md is written after a cure, not after
    // every pass.
    EXPECT_FALSE(QFileInfo::exists(working + "/PROJECT.md"));
    EXPECT_TRUE(engine->live().messages().isEmpty());
}

TEST_F(AgentEngineImplementationGateTest, OneAttemptForTheCompanionCarriesItsBlock)
{
    // Set before the gate runs, because the address is copied into the prompt's WebSocketClient
    // line checked below.
    ImplementationGateSettings::companionSyncSocketAddress.set("wss://sync.example.test");
    // The companion is told by its path; it lacks most of its screens.
    const QString root = makeProject("duzivemobile/App");
    scriptBuild([](int, const ToolExecutor::ToolCall&) { return QStringLiteral("✅ BUILD SUCCEEDED"); });

    // Calls the retry loop directly with a limit of 1, which is why the prompt reads "1/1)"
    // instead of "1/3)". It returns the last audit, so the kind and the verdict can be checked,
    // not just a yes or no.
    const SmokeTestProtocol::AuditResult last
        = QCoro::waitFor(engine->agentLoop().implementationGate().retryImplementationUntilFunctional(root, "finish the phone companion", profile, 1));

    EXPECT_EQ(last.kind, "duzive_mobile");
    EXPECT_FALSE(last.isFunctional);
    const QStringList prompts = attemptPrompts();
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].startsWith(kGatePromptStart + "1/1)"));
    // Checklist, the companion block, then the docs context.
    EXPECT_TRUE(prompts[0].contains(
        "• Implement every feature explicitly named in the user's task — research notes in Docs/ if present\n"
        "DUZIVEMobile iOS companion — MUST implement ALL of these Swift files in Sources/:\n"));
    EXPECT_TRUE(prompts[0].contains("• WebSocketClient.swift — connect to wss://sync.example.test (or "
                                    "/api/studio/sync pull/push)\n"));
    EXPECT_TRUE(prompts[0].contains("until BUILD SUCCEEDED\n\n## Existing Swift files\n"));
    EXPECT_EQ(builds.size(), 1);
    EXPECT_EQ(engine->terminalStream().depth(), 0);
}

// Calls the checklist builder directly, with no engine or model. The expected text is compared
// whole, so the order of the rows and the absence of a trailing line break count too.
TEST(ImplementationMandateTest, ChecklistRowsFollowTheWordsOfTheTask)
{
    // This plain TEST has no fixture behind it, so it makes its own TestHome, which stays alive
    // past the settings changed below.
    TestHome home;
    const QString browser = "• Browser: WKWebView, URL bar, navigateCurrent/load(URLRequest), tabs, back/forward/reload";
    const QString calculator = "• Calculator: CalculatorEngine + keypad, standard math operations";
    const QString tabs = "• Use TabView (or NavigationSplitView) so EACH requested feature has its own tab/section";
    const QString settings = "• Browser settings: BrowserSettingsView with General, Privacy, Search wired to UserDefaults";
    const QString security = "• Security: a dashboard in the style of a mainstream consumer antivirus suite — "
                             "Quick/Full scan, threat list, firewall toggle, real-time status";
    const QString torrent = "• BitTorrent: magnet/torrent link handler, download list with pause/resume/remove, "
                            "per-download options";
    const QString fan = "• Fan control: read CPU/GPU temps + fan RPM, manual sliders per fan, auto/turbo modes, "
                        "SMC/IOKit-style control, menu-bar style dashboard";
    const QString onion = "• Onion/Tor browsing: document .onion limitations on macOS; optional Tor proxy settings + "
                          "URL routing for .onion hosts";
    const QString fallback
        = "• Implement every feature explicitly named in the user's task — research notes in Docs/ if present";
    struct Case {
        const char* task;
        QStringList rows;
    };
    // The tab row appears once two feature rows match: "a calculator app" yields calculator plus
    // onion, because "calculator " also holds "tor ", and so gets tabs. The settings row does not
    // count towards the two, so browser plus settings stays without tabs. In the first case
    // "Calculator" ends the task, so no onion row appears. Upper case makes no difference, and
    // "cal " with its space matches where "calendar" does not.
    const Case cases[] = {
        {"A Web Browser with Browser Settings and a Calculator", {browser, calculator, tabs, settings}},
        {"make me a to-do list", {fallback}},
        {"an ANTIVIRUS app", {security}},
        {"anti-virus scanner", {security}},
        {"add a calendar", {fallback}},
        {"add a cal to my dock", {calculator}},
        {"a bit torrent client", {torrent}},
        {"a fan speed dashboard", {fan}},
        {"a fancy notes app", {fallback}},
        // Plain substring tests: "monitor " holds "tor ".
        {"a cpu monitor app", {onion}},
        {"a calculator app", {calculator, onion, tabs}},
        {"open .onion sites", {onion}},
        // Browser settings alone never gets the fallback row.
        {"just the browser settings screen", {browser, settings}},
    };
    SmokeTestProtocol::AuditResult audit;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.task);
        EXPECT_EQ(ImplementationMandate::implementationMandate(c.task, audit), c.rows.join('\n'));
    }
    // The audit does not change the checklist.
    audit.kind = "duzive_mobile";
    // Even a companion audit with an open issue leaves the fallback row alone; the gate adds the
    // companion block and the issue list to the prompt separately.
    audit.issues = {"placeholder shell — bootstrap stub not replaced with real UI"};
    EXPECT_EQ(ImplementationMandate::implementationMandate("make me a to-do list", audit), fallback);

    // Brand words come from the settings.
    ImplementationGateSettings::antivirusBrandKeywords.set({"shieldco"});
    ImplementationGateSettings::browserBrandKeywords.set({"Zebra"});
    ImplementationGateSettings::securityDashboardStyle.set("ShieldCo Total");
    EXPECT_EQ(ImplementationMandate::implementationMandate("something like shieldco", audit),
              "• Security: a dashboard in the style of ShieldCo Total — Quick/Full scan, threat list, firewall "
              "toggle, real-time status");
    // "Zebra" is stored with a capital and still matches the lower-case task. Followed by
    // "settings" it selects the settings row alone, without the browser row that the literal word
    // "browser" brings in the table above.
    EXPECT_EQ(ImplementationMandate::implementationMandate("copy the zebra settings page", audit), settings);
}

TEST_F(AgentEngineImplementationGateTest, AStoppedRunEndsTheAttemptsWithoutBuilding)
{
    const QString root = makeProject("TaxCalculator");
    scriptBuild([](int, const ToolExecutor::ToolCall&) { return QStringLiteral("✅ BUILD SUCCEEDED"); });
    auto stop = std::make_shared<CancelToken>();
    // The token is cancelled before it is handed to the foreground run, which then leaves its busy
    // state. The gate thus starts on an idle run whose stop was already requested.
    stop->cancel();
    RunPartsSeed(engine->runs()).foreground().markBusy(stop, RunPartsSeed(engine->runs()).foreground().startedAt());
    RunPartsSeed(engine->runs()).foreground().leaveBusy();

    EXPECT_FALSE(gate(root, "Build me a tax calculator"));

    EXPECT_TRUE(builds.isEmpty());
    // The first failure is logged before the stop takes effect, so one line appears although no
    // build runs. Attempts two and three never open, and the user still gets the incomplete
    // message.
    EXPECT_EQ(hyperLines("Smoke test failed").size(), 1);
    EXPECT_EQ(incompleteMessages().size(), 1);
    EXPECT_EQ(engine->terminalStream().depth(), 0);
}
