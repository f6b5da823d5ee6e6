/*
 * Drives the direct build route by itself, with runs filled in by the fixture's makeRun instead of
 * by the route walk. A table test takes the route through its AI and fast Mac variants, and a
 * second test runs it twice on a folder that already has project files. Each run goes in with its
 * flags set, is waited for, and is then checked both through its own changed fields and through
 * the engine's thoughts, the log and the chat's project path. Provider choice, user defaults and
 * diagnostics settings outlive a single run, so cases set them explicitly and teardown or a scope
 * object resets them.
 */
#include "engine/runs/routes/ForegroundBuildRouteFixture.h"

#include "platform/UserDefaults.h"
#include "services/ai/FrontierModelStore.h"
#include "services/ai/RouteLog.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/prompts/AppConfig.h"
#include "support/RunPartsSeed.h"
#include "support/TestRemoteProvider.h"

#include <QFile>
#include <QFileInfo>

namespace {

const QString kWriteCompleteTail = "\n\nWrite complete, real Swift files (App, Views, Models, logic) with write_file, "
                                   "then build_project apple_app. No placeholder shells.";

// Turns on the end-to-end route diagnostics for one test, into a file of the test's home.
class RouteDiagnosticsScope {
public:
    // Variable and path are both process-wide, so the scope has to outlive every run whose
    // diagnostics are to be read.
    explicit RouteDiagnosticsScope(const QString& path) : m_path(path)
    {
        qputenv(RouteLog::kEnvironmentVariable, "");
        RouteLog::setDiagnosticsPath(path);
    }
    ~RouteDiagnosticsScope()
    {
        qunsetenv(RouteLog::kEnvironmentVariable);
        RouteLog::setDiagnosticsPath(QString());
    }
    // Opens the file afresh on each call, so a later call also sees lines added since. A file that
    // cannot be opened gives an empty string, which makes a contains check fail.
    QString text() const
    {
        QFile file(m_path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private:
    QString m_path;
};

class DirectBuildRouteTest : public ForegroundBuildRouteFixture {
protected:
    void TearDown() override
    {
        // Runs even when an ASSERT ended the test early, so a remote provider set by one case
        // cannot reach the next test.
        clearTestRemoteProvider();
        ForegroundBuildRouteFixture::TearDown();
    }
};

TEST_F(DirectBuildRouteTest, EachVariantTellsTheAgentHowToWriteAndHandsOnAsSingleCoderBuild)
{
    struct Case {
        const char* name;
        bool aiDirect;
        bool remote;
        QString tag;
        QString modelThought; // empty: none
        QString tail;
    };
    const Case cases[] = {
        {"AI direct build with a remote model", true, true, "runNow.aiDirectBuild",
         "Frontier model active — AI writes real, complete Swift (no template shell)", kWriteCompleteTail},
        {"AI direct build on the local model", true, false, "runNow.aiDirectBuild",
         "Local Ollama AI build — Qwen2.5-Coder writes Swift via tools (no template shell)", kWriteCompleteTail},
        {"fast Mac build", false, false, "runNow.fastMacBuild", "", "\n\n" + AppConfig::macAppBuildPromptBlock()},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case leaves the remote provider on, so the local cases must switch the setting
        // off themselves; the assertion below confirms the switch before the route runs.
        if (c.remote)
            useTestRemoteProvider();
        else
            UserDefaults::standard().setBool(QLatin1String(FrontierModelStore::Keys::enabled), false);
        ASSERT_EQ(FrontierModelStore::isActive(), c.remote);
        // The counter goes up here and is reused for the root, so the first case pairs "Tally1" in
        // the prompt with the folder Tally1, and no case meets a folder built by an earlier one.
        const QString prompt = "build a mac app called Tally" + QString::number(++n) + " that counts taps";
        const QString root = projects + "/Tally" + QString::number(n);
        auto run = makeRun(prompt, root);
        run->aiDirectBuild = c.aiDirect;
        // Planted so that the nullopt check further down proves the route cleared it.
        run->researchNotes = QStringLiteral("stale notes");

        QCoro::waitFor(RunPartsSeed(engine->runs()).foregroundWalk().directBuild().run(run));

        EXPECT_EQ(intentRouteLines().last(), "Intent route: " + c.tag + " — " + prompt);
        const QStringList thinking = thinkingTexts();
        EXPECT_TRUE(std::any_of(thinking.cbegin(), thinking.cend(), [](const QString& line) {
            return line.startsWith("Fast path — single coder agent (");
        }));
        const QStringList route = thoughtsOf(AgentThoughtPhase::route);
        // Takes the last match because the cases share one engine, whose earlier thoughts may
        // still be listed. The assertion after it keeps a -1 from becoming an iterator offset.
        const qsizetype skip = route.lastIndexOf("Skipping research + Army — write Swift first, then build");
        ASSERT_GE(skip, 0);
        if (!c.modelThought.isEmpty()) {
            // value() gives an empty string when nothing follows, so a missing thought fails the
            // comparison instead of reading out of range.
            EXPECT_EQ(route.value(skip + 1), c.modelThought);
        }
        const bool anyModelThought = std::any_of(route.cbegin() + skip, route.cend(), [](const QString& thought) {
            return thought.startsWith("Frontier model active") || thought.startsWith("Local Ollama AI build");
        });
        EXPECT_EQ(anyModelThought, !c.modelThought.isEmpty());
        EXPECT_EQ(run->composedPrompt, prompt + c.tail);
        EXPECT_FALSE(run->composedPrompt.contains(c.aiDirect ? AppConfig::macAppBuildPromptBlock() : kWriteCompleteTail));

        // The folder exists now as an Xcode project, the run and the chat work in it.
        const QString normalized = WorkspaceBoundaryGuard::normalizeWorkspacePath(root);
        // The run moves to the normalized path, while rootSnapshot keeps the path as it was passed
        // in.
        EXPECT_EQ(run->root, normalized);
        EXPECT_EQ(run->rootSnapshot, root);
        EXPECT_EQ(engine->live().activeChatProjectPath(), std::optional<QString>(normalized));
        EXPECT_TRUE(run->singleCoderBuild);
        EXPECT_EQ(run->researchNotes, std::nullopt);
        settle();
    }
}

TEST_F(DirectBuildRouteTest, FolderThatHoldsAProjectIsKeptAndNamedInTheDiagnostic)
{
    RouteDiagnosticsScope diagnostics(home.path("route.log"));
    const QString root = projects + "/Counter";
    ASSERT_TRUE(writeTestFile(root + "/project.yml", "name: Counter\n"));
    ASSERT_TRUE(writeTestFile(root + "/Sources/Keep.swift", "// mine\n"));
    const QString prompt = "make a simple mac app that counts clicks";
    auto run = makeRun(prompt, root);
    run->aiDirectBuild = false;

    QCoro::waitFor(RunPartsSeed(engine->runs()).foregroundWalk().directBuild().run(run));

    const QString normalized = WorkspaceBoundaryGuard::normalizeWorkspacePath(root);
    EXPECT_EQ(run->root, normalized);
    QFile kept(root + "/project.yml");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // Compares the whole content, so a regenerated project file would fail even if it kept the
    // name.
    EXPECT_EQ(kept.readAll(), "name: Counter\n");
    EXPECT_TRUE(diagnostics.text().contains("afterEnsureFolder root=" + normalized
                                            + " fastMacBuild=true aiDirectBuild=false\n"))
        << diagnostics.text().toStdString();

    // The AI direct build prints its own flag, still with fastMacBuild=true.
    auto direct = makeRun(prompt, root);
    // Same folder and same diagnostics file as the first run; only the aiDirectBuild value at the
    // line's end tells the two entries apart.
    direct->aiDirectBuild = true;
    QCoro::waitFor(RunPartsSeed(engine->runs()).foregroundWalk().directBuild().run(direct));
    EXPECT_TRUE(diagnostics.text().contains("afterEnsureFolder root=" + normalized
                                            + " fastMacBuild=true aiDirectBuild=true\n"));
    settle();
}

} // namespace
