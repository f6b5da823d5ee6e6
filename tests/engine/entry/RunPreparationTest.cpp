/*
 * Sends requests through the entry fixture and reads back what preparation settled: the chat's
 * project folder, the queued prompt and attachments, the run mode and any notice. A request with
 * attachments reaches the queue through the event loop, so those tests wait for a non-empty prompt
 * before they check anything. Tests that send twice empty the queue in between.
 */
#include "engine/entry/RequestEntryFixture.h"

#include "services/foundation/StudioPreferences.h"

namespace {

using RunPreparationTest = RequestEntryFixture;

// The same folder is given twice and only the prompt differs, so the request's wording decides
// whether a folder without a project may become the root.
TEST_F(RunPreparationTest, AFolderThatHoldsNoProjectIsNoRootUnlessTheRequestBuildsANewApp)
{
    const QString plain = projects + "/LooseNotes";
    ASSERT_TRUE(writeTestFile(plain + "/readme.txt", "notes\n"));

    send(QStringLiteral("tidy up the log output of the parser"), false, RequestOrigin::typed, plain);
    EXPECT_EQ(engine.live().queuedPrompt(), QStringLiteral("tidy up the log output of the parser"));
    EXPECT_EQ(engine.live().activeChatProjectPath(), std::nullopt);

    // A new app that a model builds directly keeps the folder it was given.
    engine.chatPanel().keepQueuedPrompt(QString());
    send(QStringLiteral("build a timer app"), false, RequestOrigin::typed, plain);
    EXPECT_EQ(engine.live().queuedPrompt(), QStringLiteral("build a timer app"));
    EXPECT_EQ(engine.live().activeChatProjectPath(), std::optional<QString>(plain));
}

TEST_F(RunPreparationTest, AnAttachedFolderMovesTheRootOnlyWhenItLiesInTheWorkspace)
{
    engine.sessions().projectLock().syncActiveProjectPath(tone);
    ASSERT_EQ(engine.live().activeChatProjectPath(), std::optional<QString>(tone));

    // The UUID keeps runs from sharing a folder, and the folder must really exist so that its
    // place, not its absence, is what keeps the root on the locked project.
    const QString outside = QDir::tempPath() + "/duzive-outside-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    ASSERT_TRUE(QDir().mkpath(outside));
    stage(outside, true);
    send(QStringLiteral("tidy up the log output of the parser"));
    ASSERT_TRUE(processEventsUntil([&] { return !engine.live().queuedPrompt().isEmpty(); }));
    EXPECT_EQ(engine.live().activeChatProjectPath(), std::optional<QString>(tone));
    QDir(outside).removeRecursively();

    // Without this the wait below would end at once on the first request's prompt, before the
    // second had been prepared.
    engine.chatPanel().keepQueuedPrompt(QString());
    stage(calculator, true);
    send(QStringLiteral("tidy up the log output of the parser"));
    ASSERT_TRUE(processEventsUntil([&] { return !engine.live().queuedPrompt().isEmpty(); }));
    EXPECT_EQ(engine.live().activeChatProjectPath(), std::optional<QString>(calculator));
    EXPECT_EQ(engine.live().queuedAttachments().size(), 1);
}

TEST_F(RunPreparationTest, AReadinessQuestionWithAnAttachmentRunsFastWhateverWasAsked)
{
    send(QStringLiteral("is it ready?"), true, RequestOrigin::typed, std::nullopt, AgentMode::max);
    ASSERT_TRUE(processEventsUntil([&] { return !engine.live().queuedPrompt().isEmpty(); }));
    EXPECT_EQ(engine.live().queuedPrompt(), QStringLiteral("is it ready?"));
    EXPECT_EQ(engine.runs().lastRunMode(), AgentMode::fast);
}

TEST_F(RunPreparationTest, TheAutomaticRouteRaisingTheModeIsNoted)
{
    ASSERT_TRUE(StudioPreferences::shared().autoModelRoute());
    registry.setAgentMode(AgentMode::fast);
    const bool hyperArmy = StudioPreferences::shared().hyperArmyEnabled();
    // The hyper army would lift this action to max by itself, so it is off to leave the automatic
    // route as the only cause.
    StudioPreferences::shared().setHyperArmyEnabled(false);
    // A shared_ptr runs its deleter even for a null pointer, so the preference is put back on
    // every way out, including a failed ASSERT that returns early.
    const std::shared_ptr<void> restore(nullptr,
                                        [hyperArmy](void*) { StudioPreferences::shared().setHyperArmyEnabled(hyperArmy); });

    send(QStringLiteral("write a python script that renames photos"));
    EXPECT_EQ(engine.runs().lastRunMode(), AgentMode::max);
    ASSERT_FALSE(engine.live().activities().isEmpty());
    const auto noted = std::find_if(engine.live().activities().cbegin(), engine.live().activities().cend(),
                                    [](const AgentActivity& a) { return a.title == QStringLiteral("Auto Max mode"); });
    ASSERT_NE(noted, engine.live().activities().cend());
    EXPECT_EQ(noted->detail, std::optional<QString>(QStringLiteral("Code / build task")));

    // Asked for fast in so many words: no notice.
    engine.activity().setActivities({});
    engine.chatPanel().keepQueuedPrompt(QString());
    send(QStringLiteral("write a python script that renames photos"), false, RequestOrigin::typed, std::nullopt,
         AgentMode::fast);
    EXPECT_EQ(engine.runs().lastRunMode(), AgentMode::fast);
    EXPECT_TRUE(std::none_of(engine.live().activities().cbegin(), engine.live().activities().cend(),
                             [](const AgentActivity& a) { return a.title == QStringLiteral("Auto Max mode"); }));
}

} // namespace
