/*
 * Drives foreground runs through the engine's runNow and then reads the chat rows, status line,
 * thinking lines and stores they leave. A prompt takes one of two paths: it is answered at once,
 * so the foreground is never busy, or it starts a run that stays busy until the event loop has
 * turned. That is why some checks come right after the call and others first pump events. The
 * saved vault entry and the saved rule are looked up through ForegroundRunRoot::effective, which
 * the last test checks on its own, without a run.
 */
#include "engine/runs/ForegroundWalkFixture.h"

#include "platform/PathText.h"
#include "services/engine/runs/ForegroundRunRoot.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/workspace/ProjectMemoryStore.h"
#include "services/workspace/ProjectVault.h"

#include "support/RunPartsSeed.h"

#include <QDir>

namespace {

// The start of a foreground run: the folder it works in, the rules the request states,
// the requests answered at once, the run's start and what vision read.
class RunControllerForegroundStartTest : public ForegroundWalkFixture {
protected:
    // Sends the prompt in fast mode with a profile that has only a name. That name is looked for
    // again as the live active model, so changing it here breaks
    // RuleAndWorkInOnePromptSavesThenRuns.
    void runNow(const QString& prompt, const std::optional<QString>& root,
                const std::optional<ChatAttachmentContext::InferredTask>& inferred = std::nullopt,
                const QString& context = QString())
    {
        ModelProfile profile;
        profile.name = "Start Model";
        engine->runNow(prompt, context, root, AgentMode::fast, profile, {}, inferred);
    }

    // Makes the folder on disk as well as its path. mkpath also succeeds for a folder that is
    // already there, so a name may be used twice.
    QString project(const QString& name) const
    {
        const QString folder = projects + "/" + name;
        QDir().mkpath(folder);
        return folder;
    }
};

TEST_F(RunControllerForegroundStartTest, DirectAnswersLeaveTheEngineIdle)
{
    const QString notes = project("Notes");
    struct Case {
        const char* label;
        QString prompt;
        // Only the beginning is compared, so a row can end before the part of the answer that it
        // does not pin down.
        QString answerStart;
        QString status;
        QString hiddenSecret; // must not reach the user's row
    };
    // The order matters, because all rows share one engine and one folder. Both vault listings
    // need a vault that is still empty, so the row that saves a credential has to stay last; the
    // check after the loop also takes its prompt from cases.last().
    const QList<Case> cases{
        {"memory without a file", "what do you remember about this project?",
         "No project memory yet. Say \"memorize this: …\" or \"do not change X\" in any chat for this project.",
         "Done — press ↩ to send next task", QString()},
        {"sandbox without one", "apply changes to master",
         "❌ No sandbox to apply. Run **build duzive** first.", "Done — press ↩ to send next task", QString()},
        {"empty vault", "show vault", "🔐 Project vault is empty. Say e.g. ", "Vault listed", QString()},
        {"a credential the list request also names is not saved", "list vault, save password hunter22 for root@10.0.0.5",
         "🔐 Project vault is empty.", "Vault listed", QString()},
        {"an SSH credential", "password is s3cretPass for deploy@127.0.0.1",
         // Masked on its way into the chat, the line already masked keeps its name.
         "🔐 **Saved to project vault** — `SSH deploy@127.0.0.1`\nHost: 127.0.0.1\nUser: deploy\n"
         "Secret: [SECRET_REDACTED]\n⚠️ SSH verification failed — entry saved anyway",
         "Credential saved to vault", "s3cretPass"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Rows pile up over the cases, so each case counts from where it began. Starting at 4
        // rows, the user's row is at index 4, the answer at index 5, and the wait below ends at
        // exactly 6.
        const qsizetype rowsBefore = engine->live().messages().size();
        runNow(c.prompt, notes);

        const RunController& runs = engine->runs();
        // Read before any events are pumped here: a direct answer must not take the foreground or
        // a token, even while its blocking part is still out on the pool.
        EXPECT_FALSE(runs.foreground().busy());
        EXPECT_FALSE(engine->live().isRunning());
        EXPECT_FALSE(runs.foreground().token());
        // The answer's blocking part runs on the pool and may be back before runNow returns.
        // The SSH check of a saved login is a real connection: give it room on a busy machine.
        ASSERT_TRUE(processEventsUntil([&] { return engine->live().messages().size() == rowsBefore + 2; }, std::chrono::seconds(40)));
        const ChatMessage user = engine->live().messages().at(rowsBefore);
        EXPECT_EQ(user.role, ChatMessageRole::user);
        // There is no run, hence no task row to point at. A prompt that does start a run gets its
        // task's ID here, as RuleAndWorkInOnePromptSavesThenRuns checks.
        EXPECT_FALSE(user.jobID.has_value());
        // An empty search text is found in any string, so the rows without a secret have to skip
        // this check or they would fail.
        if (!c.hiddenSecret.isEmpty()) {
            EXPECT_FALSE(user.text.contains(c.hiddenSecret));
        }
        const ChatMessage answer = engine->live().messages().last();
        EXPECT_EQ(answer.role, ChatMessageRole::assistant);
        EXPECT_TRUE(answer.text.startsWith(c.answerStart)) << answer.text.toStdString();
        EXPECT_EQ(engine->live().statusLine(), c.status);
        EXPECT_FALSE(engine->live().isRunning());
    }
    // The one credential saved went into the sealed vault of the folder the request means.
    const QList<VaultEntry> saved =
        ProjectVault::loadEntries(ForegroundRunRoot::effective(cases.last().prompt, notes));
    // One entry also speaks for the earlier list request: had its password been saved in this
    // folder too, there would be two.
    ASSERT_EQ(saved.size(), 1);
    // Masking applies to the chat only; the vault has to give back the real secret.
    EXPECT_EQ(saved.first().secret, "s3cretPass");
    // The monitor is shared by the whole process, so the count is compared with slotsBefore and
    // not with zero.
    EXPECT_EQ(ResourceThrottleMonitor::shared().inFlightInference(), slotsBefore);
}

TEST_F(RunControllerForegroundStartTest, RuleIsSavedBeforeTheMemoryAnswerThatShowsIt)
{
    const QString notes = project("Notes");
    // One prompt does two jobs. The rule takes everything after the colon, so "Show memory"
    // becomes part of the note, and the same words still ask for the memory block.
    runNow("Remember this: use tabs. Show memory", notes);

    ASSERT_TRUE(processEventsUntil([this] { return engine->live().messages().size() >= 3; }));
    const QList<ChatMessage>& rows = engine->live().messages();
    // Counted from the end, so rows already in the chat do not matter: the saved notice, then the
    // request, then the answer.
    EXPECT_EQ(rows.at(rows.size() - 3).text,
              "📝 Saved to project memory (all future chats in this project):\n[note] use tabs. Show memory");
    EXPECT_EQ(rows.at(rows.size() - 2).role, ChatMessageRole::user);
    const QString block = rows.last().text;
    // The block already lists the new note, which holds only if the rule is stored before the
    // memory is read for the answer.
    EXPECT_TRUE(block.startsWith("PROJECT MEMORY (user-set — obey in EVERY chat for this project; never ignore):\n"
                                 "Notes:\n  • use tabs. Show memory\nUSER AUTHORITY:"))
        << block.toStdString();
    EXPECT_TRUE(activityTitles().contains("Project memory updated"));
    // The session remembers the folder it was given even though no run was started.
    EXPECT_EQ(engine->sessions().lastSessionProjectPath(), std::optional<QString>(notes));
    EXPECT_FALSE(RunPartsSeed(engine->runs()).foreground().busy());
}

TEST_F(RunControllerForegroundStartTest, RuleAndWorkInOnePromptSavesThenRuns)
{
    const QString notes = project("Notes");
    // Holds a rule and a piece of work. The "never touch" wording is filed under doNot, unlike
    // "use tabs" in the test above, which became a note.
    const QString prompt = "Remember this: never touch styles.css and refactor the parser module to use streams";
    runNow(prompt, notes);

    // The saved-to-memory row comes first, then the request's own row, stamped with the
    // run's task row.
    const QList<ChatMessage>& rows = engine->live().messages();
    // Guards the access to the last row but one, which would be out of range with fewer than two
    // rows.
    ASSERT_GE(rows.size(), 2);
    EXPECT_TRUE(rows.at(rows.size() - 2).text.startsWith("📝 Saved to project memory"));
    const ChatMessage user = rows.last();
    EXPECT_EQ(user.role, ChatMessageRole::user);
    // This must be asserted first: if neither the row nor the run had a task ID, two empty
    // optionals would compare equal and the next check would pass for nothing.
    ASSERT_TRUE(RunPartsSeed(engine->runs()).foreground().taskID().has_value());
    EXPECT_EQ(user.jobID, RunPartsSeed(engine->runs()).foreground().taskID());
    // No events have been pumped since the prompt was sent, so the run is caught while it still
    // holds the foreground.
    EXPECT_TRUE(RunPartsSeed(engine->runs()).foreground().busy());
    EXPECT_TRUE(engine->live().isRunning());
    EXPECT_TRUE(RunPartsSeed(engine->runs()).foreground().token());
    EXPECT_EQ(engine->live().liveActiveModelName(), "Start Model");
    EXPECT_TRUE(std::any_of(engine->live().activities().cbegin(), engine->live().activities().cend(),
                            [](const AgentActivity& a) { return a.icon == "sparkles"; }));

    ASSERT_TRUE(processEventsUntil([this] { return !RunPartsSeed(engine->runs()).foreground().busy(); }));
    // Compared only once the run is over, as the point is that nothing it took stays taken.
    EXPECT_EQ(ResourceThrottleMonitor::shared().inFlightInference(), slotsBefore);
    // The rule went into the memory of the folder the run works in.
    const QString root = ForegroundRunRoot::effective(prompt, notes);
    // Loads the memory afresh on every poll, so the test does not depend on the save being
    // finished when the run ends.
    ASSERT_TRUE(processEventsUntil([&] { return !ProjectMemoryStore::load(root).doNot.isEmpty(); }));
}

TEST_F(RunControllerForegroundStartTest, VisionPrePassReportsWhatTheScreenshotsShowed)
{
    ChatAttachmentContext::InferredTask inferred;
    // Two summaries are longer than the 1200 characters the chat row shows of each, and the third
    // is short. All three count as vision thoughts and in the "3 photo(s)" line, but only the
    // first two are quoted in the row.
    inferred.visionSummaries = {QString(1300, 'a'), QString(1300, 'b'), "third"};
    inferred.issueType = ChatAttachmentContext::InferredTask::IssueType::compileError;
    inferred.projectName = "Calc";
    // Selects the code-fix path, which both the reasoning thought and the second thinking line
    // below must name.
    inferred.requiresCodeFix = true;
    runNow("fix the build error in the screenshot", project("Calc"), inferred);

    // From here on no events are pumped, so everything the pre-pass reports has to be in place
    // when runNow returns.
    const QStringList diagnoses = thoughtsOf(AgentThoughtPhase::diagnosis);
    EXPECT_TRUE(diagnoses.contains("Diagnosis: compile error in Calc"));
    EXPECT_EQ(thoughtsOf(AgentThoughtPhase::vision).size(), 3);
    EXPECT_TRUE(thoughtsOf(AgentThoughtPhase::reasoning)
                    .contains("I will treat this as a local Xcode/code fix — not browser repair. Project: Calc."));
    QStringList thinking;
    for (const AgentThinkingLine& line : engine->live().thinkingLines())
        thinking.append(line.text);
    EXPECT_TRUE(thinking.contains("Vision analyzed 3 photo(s) before routing"));
    EXPECT_TRUE(thinking.contains("Code-fix path — editing project files (not browser)"));

    const QStringList answers = assistantTexts();
    ASSERT_FALSE(answers.isEmpty());
    const QString read = answers.first();
    // The whole text is compared, so it pins the cut from 1300 to 1200 characters, the divider
    // between the two summaries and the absence of "third".
    EXPECT_EQ(read,
              "👁 **Read your photo(s)** — vision before acting:\n\n" + QString(1200, 'a') + "\n\n---\n\n"
                  + QString(1200, 'b') + "\n\n_Using tesseract OCR (add Gemini key in Settings → Media for full vision)"
                  + " + agent tools next._");
}

TEST_F(RunControllerForegroundStartTest, RootRulesOnFixtureFolders)
{
    // Only a path: unlike the other folders it is not created here, which is what makes it a fresh
    // one for a new app.
    const QString fresh = projects + "/Fresh";
    const QString built = project("Built");
    // This one file is what makes Built count as a folder that already holds a project.
    ASSERT_TRUE(writeTestFile(built + "/project.yml", "name: Built\n"));
    const QString plain = project("Plain");
    // An environment variable belongs to the whole process, so it is removed after the loop. The
    // loop uses EXPECT and not ASSERT, so a failing row cannot leave the test before that happens.
    qputenv("DUZIVE_E2E_PROJECT", "1");
    struct Case {
        const char* label;
        QString prompt;
        std::optional<QString> given;
        QString expected;
    };
    // The first three rows send the same prompt and differ only in the folder given: the fresh one
    // is kept, while the other two give way to Recipes, named after the request. The last two ask
    // for no new app, so a given folder stands and a missing one falls back to the projects
    // folder.
    const QList<Case> cases{
        {"a new app gets the fresh folder it was given", "build a mac app for my recipes", fresh,
         WorkspaceBoundaryGuard::normalizeWorkspacePath(fresh)},
        // Neither is a fresh folder: the next rules find the folder the request names.
        {"the projects folder itself", "build a mac app for my recipes", projects, projects + "/Recipes"},
        {"a folder that already holds a project", "build a mac app for my recipes", built, projects + "/Recipes"},
        {"no folder given: the projects folder", "summarise my shopping notes please", std::nullopt,
         DuziveInstallLayout::projectsRoot()},
        {"any other folder stays as given", "summarise my shopping notes please", plain, plain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Compared as std::string so that a failure prints readable paths.
        EXPECT_EQ(ForegroundRunRoot::effective(c.prompt, c.given).toStdString(), c.expected.toStdString());
    }
    qunsetenv("DUZIVE_E2E_PROJECT");
}

} // namespace
