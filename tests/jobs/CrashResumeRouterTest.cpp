/*
 * These tests pin the order in which resolve looks for the request to resume: the remembered
 * prompt in the defaults, then the chat passed in, then the last prompt argument, and finally the
 * newest stored chat. A source that holds no usable request is passed over for the next one. The
 * project comes from the folder kept with the chosen request or is inferred from the hint, the
 * prompt's words, the registry and the folders on disk. The registry, the chat store and the
 * defaults are shared, so state written in one step of a test is still there for the steps after
 * it.
 */
#include "services/jobs/CrashResumeRouter.h"

#include "services/chat/ChatSessionCodec.h"
#include "services/chat/ChatSessionFiles.h"
#include "services/chat/ChatSessionStore.h"
#include "services/chat/ChatSessionDirectory.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/projects/ProjectRegistry.h"
#include "support/ScopedService.h"
#include "support/TestChatMessage.h"
#include "support/TestHome.h"

#include <QDir>
#include <QJsonArray>
#include <gtest/gtest.h>

namespace {

using CrashResumeRouter::ResumeTask;

// Projects live in the test home's install folder; the registry and the chat history
// are the shared ones, emptied around each test.
class CrashResumeRouterTest : public TestHomeFixture {
protected:
    // The base fixture is constructed before this body runs, so the layout is reset and asked for
    // its root only once the test home exists.
    CrashResumeRouterTest()
    {
        DuziveInstallLayout::resetForTesting();
        projects = DuziveInstallLayout::projectsRoot();
        QDir().mkpath(projects);
        ProjectRegistry::shared().setProjects({});
        ChatSessionStore::shared().loadIndex();
    }
    // This body runs before the base class is destroyed, so the shared registry is emptied while
    // the test home is still there.
    ~CrashResumeRouterTest() override
    {
        ProjectRegistry::shared().setProjects({});
        DuziveInstallLayout::resetForTesting();
    }

    // Creates the folder as well as naming it. Steps that need a folder which does not exist build
    // the path by hand from projects.
    QString project(const QString& name)
    {
        const QString path = projects + QLatin1Char('/') + name;
        QDir().mkpath(path);
        return path;
    }

    QString projects;
};

TEST_F(CrashResumeRouterTest, MetaResumePrompts)
{
    // Case is ignored, and a phrase counts inside a longer sentence. Empty and blank text is not a
    // meta prompt, so a caller has to reject it by some other check.
    const QList<std::pair<QString, bool>> cases{
        {QStringLiteral("Keep going"), true},
        {QStringLiteral("please continue where you left off"), true},
        {QStringLiteral("finish what you started"), true},
        {QStringLiteral("Do the SAME THING AGAIN"), true},
        {QStringLiteral("what were you doing?"), false},
        {QStringLiteral("Make the app faster"), false},
        {QString(), false},
        {QStringLiteral("  \n "), false},
    };
    for (const auto& [text, meta] : cases)
        EXPECT_EQ(CrashResumeRouter::isMetaResumePrompt(text), meta) << text.toStdString();
}

TEST_F(CrashResumeRouterTest, OnlyRealRequestsAreRememberedAndAnOlderFolderIsKept)
{
    const QString weather = project(QStringLiteral("Weather"));
    CrashResumeRouter::rememberActionable(QStringLiteral("Add a login"), weather); // 11 characters
    // Long enough to pass as a request, but refused because it contains a resume phrase, even with
    // a subject after it.
    CrashResumeRouter::rememberActionable(QStringLiteral("keep going with the weather app"), weather);
    // With no chat and an empty last prompt, only a remembered request could give a result, so
    // this shows that neither call above stored one.
    EXPECT_FALSE(CrashResumeRouter::resolve({}, QString(), std::nullopt));

    // The folder is passed with a trailing slash but expected back without one, so paths are
    // normalised on the way.
    CrashResumeRouter::rememberActionable(QStringLiteral("  Build the weather station\n"), weather + QStringLiteral("/"));
    // Without a folder, the call replaces the prompt and leaves the stored folder alone. The
    // resolved pair therefore joins the prompt of a later call with the folder of an earlier one.
    CrashResumeRouter::rememberActionable(QStringLiteral("Make the app faster"), std::nullopt);
    // A folder outside the workspace is not remembered either.
    CrashResumeRouter::rememberActionable(QStringLiteral("Make the app faster"), testHome.path(QStringLiteral("elsewhere")));
    EXPECT_EQ(CrashResumeRouter::resolve({}, QString(), std::nullopt),
              (ResumeTask{QStringLiteral("Make the app faster"), weather}));
}

TEST_F(CrashResumeRouterTest, RememberedFolderNoLongerUsableGivesNoProjectWithoutInferring)
{
    const QString weather = project(QStringLiteral("Weather"));
    // This folder is the bait: the word "moon" in the prompt would lead inference to it. The empty
    // project below shows that a remembered folder, once gone, ends the search and does not start
    // inference.
    project(QStringLiteral("MoonFlightSimulator"));
    CrashResumeRouter::rememberActionable(QStringLiteral("Speed up the moon animation"), weather);
    ASSERT_TRUE(QDir(weather).removeRecursively());
    EXPECT_EQ(CrashResumeRouter::resolve({}, QString(), std::nullopt),
              (ResumeTask{QStringLiteral("Speed up the moon animation"), std::nullopt}));
}

TEST_F(CrashResumeRouterTest, ARememberedRequestKeepsNoKeyInTheDefaults)
{
    const QString weather = project(QStringLiteral("Weather"));
    CrashResumeRouter::rememberActionable(QStringLiteral("deploy it with key sk-ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"),
                                          weather);
    // Reads the request back through resolve, so the check covers what a resume would really use.
    const std::optional<ResumeTask> task = CrashResumeRouter::resolve({}, QString(), std::nullopt);
    ASSERT_TRUE(task);
    EXPECT_FALSE(task->prompt.contains(QStringLiteral("sk-ABCDEF")));
    // The words before the key must survive, or the request could not be resumed. The text put in
    // the key's place is left open.
    EXPECT_TRUE(task->prompt.startsWith(QStringLiteral("deploy it with key ")));
}

TEST_F(CrashResumeRouterTest, RememberedRequestIsReturnedAsStoredButChatTextIsTrimmed)
{
    // Only the first message qualifies: "Add a login" has 11 characters and is too short, the
    // third is long enough but comes from the assistant, and the last is a meta prompt. "Add the
    // settings screen" has 23 characters once trimmed.
    const QList<ChatMessage> chat{
        testChatMessage(ChatMessageRole::user, QStringLiteral("  Add the settings screen  ")),
        testChatMessage(ChatMessageRole::user, QStringLiteral("Add a login")),
        testChatMessage(ChatMessageRole::assistant, QStringLiteral("I added the settings screen for you")),
        testChatMessage(ChatMessageRole::user, QStringLiteral("continue where you left off")),
    };
    // The last prompt is a valid request too, yet the chat outranks it.
    EXPECT_EQ(CrashResumeRouter::resolve(chat, QStringLiteral("Rewrite the whole parser"), std::nullopt),
              (ResumeTask{QStringLiteral("Add the settings screen"), std::nullopt}));
    EXPECT_EQ(CrashResumeRouter::resolve({}, QStringLiteral("  Rewrite the whole parser\n"), std::nullopt),
              (ResumeTask{QStringLiteral("Rewrite the whole parser"), std::nullopt}));

    // Written by an older version: neither trimmed nor long enough, still the answer.
    UserDefaults::standard().setString(QStringLiteral("duzive.lastActionablePrompt"), QStringLiteral(" Fix it \n"));
    // The value went straight into the defaults, past the checks in rememberActionable. On
    // reading, it is neither trimmed nor measured, and it still outranks the chat.
    EXPECT_EQ(CrashResumeRouter::resolve(chat, QString(), std::nullopt), (ResumeTask{QStringLiteral(" Fix it \n"), std::nullopt}));
    // A stored meta prompt is passed over.
    UserDefaults::standard().setString(QStringLiteral("duzive.lastActionablePrompt"), QStringLiteral("keep going"));
    // The meta check does apply on reading, unlike the length check, and the search then moves on
    // to the chat.
    EXPECT_EQ(CrashResumeRouter::resolve(chat, QString(), std::nullopt)->prompt, QStringLiteral("Add the settings screen"));
}

TEST_F(CrashResumeRouterTest, ProjectIsInferredFromHintSampleFoldersAndRegistry)
{
    const QString notes = project(QStringLiteral("Notes"));
    const QString other = project(QStringLiteral("OtherWeather"));
    const QString weather = project(QStringLiteral("Weather"));
    const auto record = [](const QString& name, const QString& path) {
        return ScaffoldedProject{name, path, QStringLiteral("app"), QDateTime::currentDateTimeUtc()};
    };
    // Two names differ only in case and point to different folders, while "Gone" and "Missing"
    // have entries but no folder. Order matters here: the checks below expect the folder of the
    // earlier "Weather" entry.
    ProjectRegistry::shared().setProjects({
        record(QStringLiteral("Gone"), projects + QStringLiteral("/Gone")),
        record(QStringLiteral("Weather"), weather),
        record(QStringLiteral("weather"), other),
        record(QStringLiteral("Missing"), projects + QStringLiteral("/Missing")),
    });
    // The prompt goes in as the last prompt, with no chat. If resolve finds no task, the empty
    // default makes the comparison fail instead of dereferencing an empty optional.
    const auto resolveLast = [](const QString& prompt, const std::optional<QString>& hint = std::nullopt) {
        return CrashResumeRouter::resolve({}, prompt, hint).value_or(ResumeTask{}).projectPath;
    };

    EXPECT_EQ(resolveLast(QStringLiteral("Fix the WEATHER app layout")), weather);
    // A usable hint beats a project that the prompt names.
    EXPECT_EQ(resolveLast(QStringLiteral("Fix the weather app layout"), notes), notes);
    // An unusable hint falls through to the rules.
    EXPECT_EQ(resolveLast(QStringLiteral("Fix the weather app layout"), testHome.home() + QStringLiteral("/Desktop")), weather);
    // The name is registered, but its folder was never created, so the match yields no project.
    EXPECT_EQ(resolveLast(QStringLiteral("Polish the Missing project")), std::nullopt);

    // No calculator folder at all: the one the prompt names, although it does not exist.
    EXPECT_EQ(resolveLast(QStringLiteral("Add a tip field to the calculator")), projects + QStringLiteral("/BusinessCalculator"));
    const QString businessCal = project(QStringLiteral("BusinessCal"));
    // The prompt mentions both a calculator and the weather. The calculator rule is tried before
    // the registered names, and it now finds an existing folder.
    EXPECT_EQ(resolveLast(QStringLiteral("Make the advanced calculator weather-proof")), businessCal);

    // Unlike the calculator rule, the moon rule needs its folder to exist. Until then the word
    // "weather" decides, and once the folder is created the same prompt gives the moon project.
    EXPECT_EQ(resolveLast(QStringLiteral("Speed up the moon weather demo")), weather);
    const QString moon = project(QStringLiteral("MoonFlightSimulator"));
    EXPECT_EQ(resolveLast(QStringLiteral("Speed up the moon weather demo")), moon);
    const QString recorder = project(QStringLiteral("VoiceRecorder"));
    // The prompt says "recording" and the folder "Recorder", so this match does not depend on the
    // folder's name appearing in the text.
    EXPECT_EQ(resolveLast(QStringLiteral("Fix the voice recording screen")), recorder);
}

TEST_F(CrashResumeRouterTest, NewestStoredChatIsTheLastSource)
{
    // The local needs a name: an unnamed object would be destroyed at the end of this statement,
    // before resolve is called.
    const ScopedService<ChatDirectory> history(std::make_shared<ChatSessionDirectory>());
    EXPECT_FALSE(CrashResumeRouter::resolve({}, QString(), std::nullopt)); // no history

    const QString weather = project(QStringLiteral("Weather"));
    const QUuid session = QUuid::createUuid();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The index entry and the messages are stored separately and joined by the session id, so both
    // calls must use the same one.
    ChatSessionStore::shared().setIndex({ChatSessionRecord{session, QString(), QStringLiteral("Radar"), now, now}});
    ChatSessionStore::shared().saveMessages(
        ChatSessionCodec::store({testChatMessage(ChatMessageRole::user, QStringLiteral("Add a radar map to the app")),
                                 testChatMessage(ChatMessageRole::assistant, QStringLiteral("Working on the radar map")),
                                 testChatMessage(ChatMessageRole::user, QStringLiteral("keep going"))}),
        session, weather);
    // "short" is too brief to count as a request, so the search reaches the stored chat. There
    // "keep going" and the assistant's reply are skipped, and the folder saved with the messages
    // is returned.
    EXPECT_EQ(CrashResumeRouter::resolve({}, QStringLiteral("short"), std::nullopt),
              (ResumeTask{QStringLiteral("Add a radar map to the app"), weather}));

    // The session's folder is gone: the project is inferred from the hint instead.
    const QString notes = project(QStringLiteral("Notes"));
    ASSERT_TRUE(QDir(weather).removeRecursively());
    EXPECT_EQ(CrashResumeRouter::resolve({}, QString(), notes),
              (ResumeTask{QStringLiteral("Add a radar map to the app"), notes}));

    // A message file that holds only an empty array.
    ASSERT_TRUE(ChatSessionFiles::writeArray(ChatSessionFiles::messageFilePath(session), QJsonArray()));
    // The index still lists the session, but it has no message to take a request from. A usable
    // hint alone does not make a task.
    EXPECT_FALSE(CrashResumeRouter::resolve({}, QString(), notes));
}

} // namespace
