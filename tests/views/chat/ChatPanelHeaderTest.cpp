/*
 * Drives the chat panel's header from two sides: its static rules are called directly with small
 * tables of inputs, and a shown panel is read back after the engine, the registry or the
 * connection check has been changed. Nothing is written to the labels themselves; text goes in
 * through the status line, the connection check or the profiles, and the labels are read on the
 * next statement. Apart from the model run and the layout measurement, no events are processed in
 * between, so the header has to follow such a change synchronously. The last test measures
 * geometry instead of text and lets the layout settle before it compares positions.
 */
#include "views/ChatPanelTestFixture.h"

#include "platform/UserDefaults.h"
#include "services/ai/AIEndpoints.h"
#include "services/engine/live/ChatMessageFactory.h"
#include "services/engine/live/ConnectionCheck.h"
#include "services/engine/loop/AgentLoop.h"
#include "services/routing/AnsweringModel.h"
#include "support/ScriptedModelServer.h"
#include "theme/StudioTheme.h"
#include "views/chat/ChatPanelHeader.h"
#include "views/chat/ChatStopIcon.h"
#include "views/chat/ChatTranscriptView.h"
#include "views/common/LineClampedLabel.h"
#include "views/common/PlainButton.h"
#include "views/workspace/AgentCenterView.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoroTask>
#include <QImage>
#include <QLabel>
#include <QToolButton>
#include <QUrl>

namespace {

// The lock is asked first, then the folder. An empty lock string counts the same as an absent one
// and falls through to the folder.
TEST(ChatPanelHeaderRules, NewChatTakesTheLockThenTheOpenFolderThenNothing)
{
    // The folder goes in as a URL and must come out as a plain local path, without the file
    // scheme.
    const QUrl folder = QUrl::fromLocalFile(QStringLiteral("/home/u/DUZIVE/Projects/Sidebar"));
    struct Case {
        const char* name;
        std::optional<QString> lock;
        std::optional<QUrl> root;
        std::optional<QString> expected;
    };
    const QList<Case> cases{
        {"lockWinsOverFolder", QStringLiteral("/p/Locked"), folder, QStringLiteral("/p/Locked")},
        {"folderWithoutLock", std::nullopt, folder, QStringLiteral("/home/u/DUZIVE/Projects/Sidebar")},
        {"emptyLockIsNoLock", QString(), folder, QStringLiteral("/home/u/DUZIVE/Projects/Sidebar")},
        {"neither", std::nullopt, std::nullopt, std::nullopt},
    };
    // The comparison is between optionals, so the "neither" case passes for an absent path and
    // would fail for an empty string.
    for (const Case& c : cases)
        EXPECT_EQ(ChatPanelHeader::newChatProjectPath(c.lock, c.root), c.expected) << c.name;
}

// The colour is decided by the character the text begins with, not by a circle found somewhere in
// it.
TEST(ChatPanelHeaderRules, ConnectionLineIsGreenOnlyWithTheBlackCircle)
{
    EXPECT_EQ(ChatPanelHeader::connectionColor(QStringLiteral("● Connected")), StudioTheme::systemGreen());
    EXPECT_EQ(ChatPanelHeader::connectionColor(QStringLiteral("○ Offline")), StudioTheme::systemOrange());
    // The leading space puts the black circle second, which is enough to turn the line orange.
    EXPECT_EQ(ChatPanelHeader::connectionColor(QStringLiteral(" ● late circle")), StudioTheme::systemOrange());
}

// Both icons are drawn at a device pixel ratio of 1.0, so the pixmap's size in pixels equals its
// logical size and the sample points below can be given as plain coordinates.
TEST(ChatPanelHeaderRules, StopIconSizesForTheHeaderAndTheChatInput)
{
    const QPixmap header = ChatStopIcon::pixmap(ChatStopIcon::header, 1.0);
    const QPixmap input = ChatStopIcon::pixmap(ChatStopIcon::chatInput, 1.0);
    EXPECT_EQ(header.size(), QSize(20, 20));
    EXPECT_EQ(input.size(), QSize(26, 26));
    const QImage image = input.toImage().convertToFormat(QImage::Format_ARGB32);
    // Rounded corners: the very corner is clear, the edge's middle is red, the centre
    // white (the symbol).
    EXPECT_LT(qAlpha(image.pixel(0, 0)), 80);
    // In a picture 26 pixels wide, column 1 lies just inside the left edge and row 13 is half way
    // down, well away from the rounded corners.
    const QColor edge = image.pixelColor(1, 13);
    EXPECT_GT(edge.red(), 200);
    EXPECT_LT(edge.green(), 90);
    // Red would be high in the background and the symbol alike, so green and blue are what tell
    // white from the red around it.
    const QColor centre = image.pixelColor(13, 13);
    EXPECT_GT(centre.green(), 200);
    EXPECT_GT(centre.blue(), 200);
}

// The stop button comes and goes with the running flag while the menu stays visible. After the
// click the engine must already report that it is not running, with no event processing in
// between.
TEST_F(ChatPanelTest, HeaderShowsStopOnlyWhileRunningAndStopEndsTheRun)
{
    ChatPanelHeader* header = showPanel().header();
    EXPECT_EQ(header->titleLabel()->text(), QStringLiteral("Agent"));
    EXPECT_FALSE(header->stopButton()->isVisible());
    EXPECT_TRUE(header->menuButton()->isVisible());
    EXPECT_EQ(header->newChatAction()->text(), QStringLiteral("New chat"));

    // No agent loop is started here; setting the flag alone has to bring the button out.
    engine.runStatusLine().setRunning(true);
    EXPECT_TRUE(header->stopButton()->isVisible());
    EXPECT_EQ(header->stopButton()->toolTip(), QStringLiteral("Stop all agent work"));
    EXPECT_TRUE(header->menuButton()->isVisible());
    header->stopButton()->click();
    EXPECT_FALSE(engine.live().isRunning());
    EXPECT_FALSE(header->stopButton()->isVisible());
}

// One panel is kept through all the changes, so each expectation also shows that the header
// follows the registry and the engine after it was built.
TEST_F(ChatPanelTest, HeaderRowsShowTheEngineTextsAndTheAnsweringModel)
{
    ModelProfile profile;
    profile.id = QUuid::createUuid();
    profile.name = QStringLiteral("Studio box");
    profile.modelID = QStringLiteral("qwen3:32b");
    profile.baseURL = QStringLiteral("http://127.0.0.1:11434");
    registry.setProfiles({profile});
    registry.setActiveProfileID(profile.id);
    ChatPanelHeader* header = showPanel().header();
    // The model that answers and its server.
    EXPECT_EQ(header->subtitleLabel()->text(), QStringLiteral("qwen3:32b · 127.0.0.1:11434"));
    EXPECT_EQ(header->subtitleLabel()->maxLines(), 1);

    // The profile keeps its id and is handed over again with a fallback server. The subtitle then
    // adds that server behind an arrow, with the scheme dropped from both addresses.
    profile.smartRoute = true;
    profile.fallbackURL = QStringLiteral("https://gateway.example.test");
    registry.setProfiles({profile});
    EXPECT_EQ(header->subtitleLabel()->text(), QStringLiteral("qwen3:32b · 127.0.0.1:11434 → gateway.example.test"));

    // The text is far too long for two lines and holds markup. The label must give it back
    // unchanged, tags included, because clamping affects what is drawn and not what is stored.
    const QString longStatus = QStringLiteral("Working on <b>the</b> build ").repeated(30);
    engine.runStatusLine().post(StatusSource::run, longStatus);
    EXPECT_EQ(header->statusLabel()->text(), longStatus);
    EXPECT_EQ(header->statusLabel()->maxLines(), 2);
    // At a width of 260 the 840 characters would need many more lines, so a count of two comes
    // from the clamp.
    EXPECT_EQ(header->statusLabel()->displayedLines(260).size(), 2);

    engine.connectionCheck().showLine(QStringLiteral("● Connected · qwen3:32b"));
    EXPECT_TRUE(header->connectionLabel()->isVisible());
    EXPECT_EQ(header->connectionLabel()->color(), StudioTheme::systemGreen());
    EXPECT_EQ(header->connectionLabel()->maxLines(), 1);
    engine.connectionCheck().showLine(QStringLiteral("Connection failed"));
    EXPECT_EQ(header->connectionLabel()->color(), StudioTheme::systemOrange());
    // An empty line hides the label instead of leaving a blank row.
    engine.connectionCheck().showLine(QString());
    EXPECT_FALSE(header->connectionLabel()->isVisible());
}

// Before any answer the subtitle names the servers the profile would try and claims no
// answer; once one came, the model and the server that answered, and what the next
// request asks first when that is another model or server: never a model beside another
// model's server.
TEST_F(ChatPanelTest, SubtitleNamesWhatAnsweredAndWhatIsAskedNext)
{
    ModelProfile lanProfile;
    lanProfile.id = QUuid::createUuid();
    lanProfile.modelID = QStringLiteral("deepseek-r1:14b");
    lanProfile.baseURL = QStringLiteral("http://192.168.1.50:11434");
    // This answer names a different model and server but carries the same profile id as the next
    // one. The two give different subtitles under the same plan, so the id alone cannot decide
    // whether a "next asks" part is added.
    const ModelAnswer answered{QStringLiteral("http://127.0.0.1:11434"), QStringLiteral("qwen2.5-coder:7b"), lanProfile.id};
    const ModelAnswer itself{QStringLiteral("http://192.168.1.50:11434"), QStringLiteral("deepseek-r1:14b"), lanProfile.id};
    // The base address is pinned here but the fallback is left as the preset has it. That is why
    // the expected text for the MAX case is put together at run time, with an arrow part just when
    // the fallback names a server.
    ModelProfile preset = ModelProfile::composerFast();
    preset.baseURL = QStringLiteral("http://127.0.0.1:11434");
    const AnsweringModel::Plan maxPlan{preset, QStringLiteral("MAX Mode")};
    const struct {
        const char* name;
        AnsweringModel::Plan plan;
        std::optional<ModelAnswer> last;
        QString expected;
    } cases[] = {
        {"noAnswerYet", {lanProfile, {}}, std::nullopt, QStringLiteral("deepseek-r1:14b · 192.168.1.50:11434")},
        {"answeredByItsOwnServer", {lanProfile, {}}, itself,
         QStringLiteral("deepseek-r1:14b answered by 192.168.1.50:11434")},
        {"answeredElsewhere", {lanProfile, {}}, answered,
         QStringLiteral("qwen2.5-coder:7b answered by 127.0.0.1:11434 · next asks deepseek-r1:14b @ 192.168.1.50:11434")},
        {"maxModeBeforeTheCall", maxPlan, std::nullopt,
         QStringLiteral("MAX Mode → Dirodovo 2.5 Zuvo: qwen3:14b · 127.0.0.1:11434")
             + (AnsweringModel::serverOf(preset.fallbackURL).isEmpty()
                    ? QString()
                    : QStringLiteral(" → ") + AnsweringModel::serverOf(preset.fallbackURL))},
        {"maxModeAfterAnotherAnswered", maxPlan, itself,
         QStringLiteral("deepseek-r1:14b answered by 192.168.1.50:11434 · next asks MAX Mode → qwen3:14b @ 127.0.0.1:11434")},
        {"routeNamedNoServer", {lanProfile, {}}, ModelAnswer{QString(), QStringLiteral("gemini-2.5-flash"), lanProfile.id},
         QStringLiteral("gemini-2.5-flash answered · next asks deepseek-r1:14b @ 192.168.1.50:11434")},
        {"nothingNamed", {lanProfile, {}}, ModelAnswer{QString(), QString(), lanProfile.id},
         QStringLiteral("a model answered · next asks deepseek-r1:14b @ 192.168.1.50:11434")},
    };
    // Both sides are turned into standard strings so that a failure prints readable text beside
    // the case's name.
    for (const auto& c : cases)
        EXPECT_EQ(AnsweringModel::describe(c.plan, c.last).toStdString(), c.expected.toStdString()) << c.name;
}

// The local-network host is configured at another address, and only the scripted model
// on this machine answers: the header names this machine's server and the model that
// answered, not the host the profile tries first.
TEST_F(ChatPanelTest, HeaderNamesTheLoopbackServerThatAnsweredNotTheConfiguredLanHost)
{
    ScriptedModelServer model(QStringLiteral("127.0.0.1"), QStringLiteral("qwen2.5-coder:7b"));
    model.alwaysText(QStringLiteral("Your notes are written."));
    // The configured host and the answering one share a port, so the host part is what tells the
    // two servers apart in the texts below.
    defaults.setString(QLatin1String(AIClient::EndpointKeys::lanHost), QStringLiteral("127.0.0.2"));
    defaults.setInteger(QLatin1String(AIClient::EndpointKeys::lanOllamaPort), model.http().port());
    defaults.setInteger(QLatin1String(AIClient::EndpointKeys::localOllamaPort), model.http().port());
    defaults.setString(QLatin1String(AIClient::EndpointKeys::publicChatBase), QStringLiteral("http://127.0.0.1:9"));
    defaults.setString(QLatin1String(AIClient::EndpointKeys::legacyGatewayBase), QStringLiteral("http://127.0.0.1:9/api/v1"));
    AIClient::installPresetEndpoints();
    const ModelProfile lanProfile = ModelProfile::vodozevHome();
    registry.setProfiles({lanProfile});
    registry.setActiveProfileID(lanProfile.id);
    ChatPanelHeader* header = showPanel().header();
    const QString loopback = QStringLiteral("127.0.0.1:") + QString::number(model.http().port());
    EXPECT_TRUE(header->subtitleLabel()->text().contains(QStringLiteral("127.0.0.2")))
        << header->subtitleLabel()->text().toStdString();
    EXPECT_FALSE(header->subtitleLabel()->text().contains(QStringLiteral("answered")));

    // The wait keeps an event loop turning until the coroutine ends, so network replies can be
    // handled while the test stands still.
    const QString answer = QCoro::waitFor(engine.agentLoop().runLoop(
        QStringLiteral("put my shopping list into notes.md"), std::nullopt, AgentMode::fast, registry.activeProfile()));

    EXPECT_EQ(answer, QStringLiteral("Your notes are written."));
    EXPECT_EQ(header->subtitleLabel()->text(), QStringLiteral("qwen2.5-coder:7b answered by ") + loopback
                                                   + QStringLiteral(" · next asks qwen3:14b @ 127.0.0.2:")
                                                   + QString::number(model.http().port()));
    // The connection line keeps the scheme in front of the address, unlike the subtitle.
    EXPECT_EQ(header->connectionLabel()->text(), QStringLiteral("● http://") + loopback + QStringLiteral(" · qwen2.5-coder:7b"));
}

TEST_F(ChatPanelTest, NewChatOpensAFreshSession)
{
    ChatPanelHeader* header = showPanel().header();
    // A message is put in first, as an empty transcript afterwards would otherwise prove nothing.
    engine.chatRows().setMessages({ChatMessageFactory::newChatMessage(ChatMessageRole::user, QStringLiteral("hello"))});
    header->newChatAction()->trigger();
    EXPECT_TRUE(engine.live().messages().isEmpty());
    // A new session must exist at once; clearing the rows without opening one would fail here.
    EXPECT_TRUE(engine.live().currentSessionID().has_value());
    EXPECT_EQ(engine.live().statusLine(), QStringLiteral("New chat — press ↩ to send"));
}

} // namespace

// During a run the status row may grow but must not shrink, or the transcript would jump with each
// change of text. The reserved height is given back when the run ends.
TEST_F(ChatPanelTest, RunStatusFlippingBetweenOneAndTwoLinesLeavesTheTranscriptInPlace)
{
    // A fixed window size keeps the wrapping predictable: the short status fits on one line and
    // the long one needs clamping to two.
    AgentCenterView& view = showPanel(700, 760);
    ChatPanelHeader* header = view.header();
    const QString shortStatus = QStringLiteral("Step 3 — writing note_003.md");
    const QString longStatus = QStringLiteral("Step 4 — writing note_004.md and checking what the last one said ").repeated(3);
    // Gives the transcript's top edge in the panel's own coordinates, so the result does not
    // depend on where the window stands.
    auto transcriptTop = [&view, header] {
        // A layout pass can ask for another; let them settle.
        for (int pass = 0; pass < 3; ++pass)
            QCoreApplication::processEvents();
        return view.transcript()->mapTo(&view, QPoint()).y();
    };
    engine.runStatusLine().post(StatusSource::run, shortStatus);
    // Taken with one line of status and no run, this is the height the header has to return to at
    // the end.
    const int idleTop = transcriptTop();

    engine.runStatusLine().setRunning(true);
    engine.runStatusLine().post(StatusSource::run, longStatus);
    const int runningTop = transcriptTop();
    EXPECT_GT(runningTop, idleTop) << "the second line makes room for itself";
    // The long text is showing when the loop starts, so the sequence goes down to one line, up to
    // two and down again, and the top edge must equal the first running position each time.
    for (const QString& status : {shortStatus, longStatus, shortStatus}) {
        engine.runStatusLine().post(StatusSource::run, status);
        EXPECT_EQ(transcriptTop(), runningTop) << qPrintable(status);
        // Every text is still shown whole or clamped as before.
        EXPECT_EQ(header->statusLabel()->text(), status);
        // The number of lines drawn still follows the text, one or two. It is the space kept for
        // the row that stays the same, not its content.
        EXPECT_EQ(header->statusLabel()->displayedLines(header->statusLabel()->width()).size(),
                  status == shortStatus ? 1 : 2);
    }

    // The run over, the line takes its own height again.
    engine.runStatusLine().setRunning(false);
    // The text is again the one used for the first measurement, so the two positions can be
    // compared exactly.
    engine.runStatusLine().post(StatusSource::run, shortStatus);
    EXPECT_EQ(transcriptTop(), idleTop);
}
