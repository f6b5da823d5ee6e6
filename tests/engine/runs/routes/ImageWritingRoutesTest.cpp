/*
 * Calls the early image, late image and writing routes one at a time on a run from makeRun, and
 * waits for each to end. For the image routes the entry in `plans` decides whether the planner has
 * a plan and the scripted tool answer decides how that plan goes; for the writing route the
 * scripted model server supplies the reply. The late image and writing routes return true when
 * they have dealt with the request and false when it goes on to the next route. What else they did
 * is read from the engine afterwards: chat rows, activities, thinking lines and the progress bar.
 */
#include "engine/runs/routes/ForegroundRouteFixture.h"

#include "platform/Text.h"
#include "services/media/MediaConfig.h"

#include "support/RunPartsSeed.h"

namespace {

using Plan = LocalIntentRouter::Plan;
using Step = LocalIntentRouter::Plan::Step;

// The scripted planner finds a plan by the exact prompt, so the same constant has to key the plan
// and start the run; a differing letter would turn a planned case into one without a plan.
const QString kImagePrompt = QStringLiteral("generate an image of a red fox in the snow");

class ImageWritingRoutesTest : public ForegroundRouteFixture {
protected:
    // The image plan the local planner has for the prompt, its tool answering `answer`.
    void scriptImagePlan(const ToolResult& answer)
    {
        // Assigning by key replaces the plan left by an earlier pass of a loop, so a test may call
        // this once per answer.
        plans[kImagePrompt] = Plan{{Step{QStringLiteral("generate_image"), {{QStringLiteral("prompt"), "red fox"}}}},
                                   QStringLiteral("Generate image")};
        tools.registerToolResults(QStringLiteral("generate_image"), {answer});
    }

    // waitFor runs the event loop until the coroutine has finished, so the checks after these
    // calls see the final state of the bar and the chat.
    void runEarly(const std::shared_ptr<ForegroundRun>& run) { QCoro::waitFor(RunPartsSeed(engine->runs()).foregroundWalk().imageWriting().earlyImage(run)); }
    bool runLate(const std::shared_ptr<ForegroundRun>& run) { return QCoro::waitFor(RunPartsSeed(engine->runs()).foregroundWalk().imageWriting().lateImage(run)); }
    bool runWriting(const std::shared_ptr<ForegroundRun>& run) { return QCoro::waitFor(RunPartsSeed(engine->runs()).foregroundWalk().imageWriting().writing(run)); }

    // The route's own activity: the tool's row has the same title but names the tool.
    std::optional<AgentActivity> routeImageActivity() const
    {
        for (const AgentActivity& row : engine->live().activities()) {
            // The prompt has 42 characters, so the route's row carries it cut to "generate an
            // image of a red fox in the sn". Comparing the title alone would also match the tool's
            // row.
            if (row.title == QStringLiteral("Generate Image") && row.detail == Text::prefix(kImagePrompt, 40))
                return row;
        }
        return std::nullopt;
    }

    // Holds after success, failure and passing on alike: these routes report through their return
    // value and the engine's live state, and leave the run's own outcome fields at their defaults.
    static void expectOutcomeUntouched(const ForegroundRun& run)
    {
        EXPECT_EQ(run.resultText, std::nullopt);
        EXPECT_FALSE(run.failed);
        EXPECT_FALSE(run.handedOff);
    }
};

} // namespace

// A plan that ran ends "Image done" whatever its own summary says: the summary is the
// plan's chat row, and the route adds no row or activity of its own.
TEST_F(ImageWritingRoutesTest, EarlyImageWithAPlanEndsImageDoneEvenWhenThePlanFailed)
{
    for (const ToolResult& answer : {ToolResult::success(QStringLiteral("✅ Image saved: /tmp/fox.png")),
                                     ToolResult::failure(QStringLiteral("❌ SD WebUI did not answer"))}) {
        SCOPED_TRACE(answer.text.toStdString());
        engine->chatRows().setMessages({});
        // An earlier run's hyper-army display must go.
        engine->missions().startWorkerMission(QString(), {}, QString(), std::nullopt);
        // The snapshot is copied, changed and written back, so the bar's other fields keep their
        // values.
        JobProgressSnapshot bar = engine->live().jobProgress();
        bar.hyperModeActive = true;
        engine->progress().setJobProgress(bar);
        scriptImagePlan(answer);
        const auto run = makeRun(kImagePrompt, projects);

        runEarly(run);

        EXPECT_EQ(plannedFor.last(), kImagePrompt);
        EXPECT_EQ(progress(), std::make_tuple(1.0, QStringLiteral("Complete"), QStringLiteral("Image done")));
        EXPECT_EQ(engine->live().jobProgress().modelName, QStringLiteral("Route Model"));
        EXPECT_FALSE(engine->live().jobProgress().hyperModeActive);
        EXPECT_EQ(engine->missions().hyperMission(), std::nullopt);
        EXPECT_TRUE(thinkingTexts().contains(QStringLiteral("Image task — SD WebUI (one job at a time)")));
        // By now the bar shows its end state, so the starting state has to be looked up in the
        // history that the fixture records on each change signal.
        EXPECT_TRUE(progressSeen.contains(
            std::make_tuple(0.1, QStringLiteral("Generating image"), QStringLiteral("Single SD job"))));
        EXPECT_EQ(newestIntentRouteLine(), QStringLiteral("Intent route: runNow.imageEarly — ") + kImagePrompt);
        // The plan has spoken for itself; the route adds no row or activity.
        for (const QString& row : assistantTexts())
            EXPECT_FALSE(row.startsWith(QStringLiteral("❌ Could not run image plan")));
        EXPECT_FALSE(routeImageActivity());
        expectOutcomeUntouched(*run);
    }
    // One call in each of the two passes: a failed answer does not make the route try the tool
    // again.
    EXPECT_EQ(tools.count(QStringLiteral("generate_image")), 2);
}

// Without a plan the early route still ends the run, naming the image server the
// media settings hold at that moment.
TEST_F(ImageWritingRoutesTest, EarlyImageWithoutAPlanNamesTheConfiguredImageServer)
{
    // A missing `stored` means that the key is removed, so the setting falls back to its default,
    // which is not the same as storing a value. `shown` is the address expected in the chat row.
    struct Case {
        std::optional<QString> stored;
        QString shown;
    };
    // closeModelRoutes puts the local-network inference host at 127.0.0.1.
    const QList<Case> cases{{std::nullopt, QStringLiteral("http://127.0.0.1:7860")},
                            {QStringLiteral("http://127.0.0.9:7861"), QStringLiteral("http://127.0.0.9:7861")},
                            {QString(), QString()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        if (c.stored)
            MediaConfig::sdWebUIURLSetting.set(*c.stored);
        else
            UserDefaults::standard().remove(MediaConfig::sdWebUIURLSetting.key());
        // The rows are compared below as a whole list, so those of the previous pass have to go
        // first.
        engine->chatRows().setMessages({});
        // `plans` is empty in this test, so the planner answers with nullopt and the tool is not
        // reached.
        const auto run = makeRun(kImagePrompt);

        runEarly(run);

        EXPECT_EQ(assistantTexts(),
                  QStringList{QStringLiteral("❌ Could not run image plan — check Settings → Media and SD WebUI at ")
                              + c.shown + QStringLiteral(".")});
        EXPECT_EQ(progress(), std::make_tuple(1.0, QStringLiteral("Failed"), QStringLiteral("Image plan missing")));
        expectOutcomeUntouched(*run);
    }
}

// The late route returns true as soon as a plan has run, and the bar ends the same way for both
// answers. Unlike the early route it adds an activity of its own, whose icon tells a failed tool
// from a successful one.
TEST_F(ImageWritingRoutesTest, LateImageMarksAFailedPlanOnlyByItsIcon)
{
    const QList<std::pair<ToolResult, QString>> cases{
        {ToolResult::success(QStringLiteral("✅ Image saved: /tmp/fox.png")), QStringLiteral("photo.fill")},
        {ToolResult::failure(QStringLiteral("❌ SD WebUI did not answer")), QStringLiteral("xmark.circle.fill")}};
    for (const auto& [answer, icon] : cases) {
        SCOPED_TRACE(answer.text.toStdString());
        // Emptied so that the row found below can only come from this pass; a leftover row would
        // have the same title and detail but the other icon.
        engine->activity().setActivities({});
        scriptImagePlan(answer);
        const auto run = makeRun(kImagePrompt);

        EXPECT_TRUE(runLate(run));

        EXPECT_EQ(progress(), std::make_tuple(1.0, QStringLiteral("Complete"), QStringLiteral("Image done")));
        const std::optional<AgentActivity> row = routeImageActivity();
        // ASSERT leaves the test here when there is no row, before the optional is dereferenced.
        ASSERT_TRUE(row);
        EXPECT_EQ(row->icon, icon);
        EXPECT_TRUE(thinkingTexts().contains(QStringLiteral("Image task — calling SD WebUI directly (one at a time)")));
        expectOutcomeUntouched(*run);
    }
}

TEST_F(ImageWritingRoutesTest, LateImageWithoutAPlanPassesTheRequestOn)
{
    const auto run = makeRun(kImagePrompt);

    // False hands the request to the next route, so nothing may be left in the chat or the
    // activities that looks like a finished image task.
    EXPECT_FALSE(runLate(run));

    EXPECT_TRUE(assistantTexts().isEmpty());
    EXPECT_FALSE(routeImageActivity());
    // The starting lines stay; the next route takes over from there.
    EXPECT_EQ(progress(),
              std::make_tuple(0.1, QStringLiteral("Generating image"), QStringLiteral("Single SD job — no worker army")));
    expectOutcomeUntouched(*run);
}

TEST_F(ImageWritingRoutesTest, WritingReplyBecomesTheAnswerWithItsActivity)
{
    // The activity names the request by its first 40 characters, each emoji one of them.
    const QString prompt = QStringLiteral("write a poem about the sea 🌊🌊🌊🌊🌊🌊🌊🌊🌊🌊🌊🌊🌊🌊🌊 and the moon");
    model.replyText(QStringLiteral("The sea is wide,\nthe moon is high."));
    const auto run = makeRun(prompt);

    EXPECT_TRUE(runWriting(run));

    EXPECT_EQ(assistantTexts(), QStringList{QStringLiteral("The sea is wide,\nthe moon is high.")});
    const std::optional<AgentActivity> row = activity(QStringLiteral("Writing"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->icon, QStringLiteral("doc.text"));
    EXPECT_EQ(row->detail, Text::prefix(prompt, 40));
    // The text before the waves has 27 characters, so the cut falls after the thirteenth wave.
    // QString stores each wave as two units; counting units instead would leave 13 of them for the
    // waves and split the seventh in half.
    EXPECT_EQ(Text::length(*row->detail), 40);
    EXPECT_EQ(progress(), std::make_tuple(1.0, QStringLiteral("Complete"), QStringLiteral("Writing done")));
    EXPECT_TRUE(thinkingTexts().contains(QStringLiteral("Writing task — one AI call (no Ruvev Odiz)")));
    // One model call, no tools offered.
    ASSERT_EQ(model.conversations().size(), 1);
    // The model gets the request as typed, since makeRun sets composedPrompt to the plain prompt.
    EXPECT_EQ(model.conversations().first().last().value("content"), prompt);
    expectOutcomeUntouched(*run);
}

TEST_F(ImageWritingRoutesTest, WritingWithoutAReplyPassesTheRequestOnWithItsLinesShown)
{
    // The status 500 makes the model call fail, which the route treats as having no reply: it
    // returns false and posts no error row.
    model.http().setReply("POST", "/api/chat", FakeHttpServer::json("{}", 500));
    const auto run = makeRun(QStringLiteral("write a short story about a lighthouse"));

    EXPECT_FALSE(runWriting(run));

    EXPECT_TRUE(assistantTexts().isEmpty());
    EXPECT_FALSE(activity(QStringLiteral("Writing")));
    // The bar stays at the route's starting state, as the step to "Writing done" belongs to a
    // reply that arrived.
    EXPECT_EQ(progress(),
              std::make_tuple(0.12, QStringLiteral("Writing"), QStringLiteral("Direct AI — no worker army")));
    EXPECT_TRUE(thinkingTexts().contains(QStringLiteral("Writing task — one AI call (no Ruvev Odiz)")));
    expectOutcomeUntouched(*run);
}
