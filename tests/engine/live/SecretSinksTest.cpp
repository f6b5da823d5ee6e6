#include "models/ChatMessage.h"
#include "services/chat/ChatSessionCodec.h"
#include "services/cloud/ChatSyncAgentSnapshot.h"
#include "services/cloud/ChatSyncPushBody.h"
#include "services/engine/live/LiveState.h"
#include "services/engine/live/LiveTextMask.h"
#include "services/foundation/StudioLog.h"
#include "services/foundation/TaskAuditLog.h"
#include "support/TestHome.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <functional>
#include <gtest/gtest.h>
#include "support/LiveStateSeed.h"

// Every place that shows, keeps or sends text is handed the same secrets, and none of
// them arrives: the live state's values (what the windows show), the terminal log fed in
// pieces, the studio log, the audit log, the chat file and the sync push with its agent
// snapshot.

namespace {

// Secrets of three kinds: a key by its prefix, a registry token, a sentence that tells a
// password.
const QString kAwsKey = QStringLiteral("AKIAIOSFODNN7QWERTYZ");
const QString kNpmToken = QStringLiteral("npm_a1B2c3D4e5F6g7H8i9J0k1L2m3N4o5P6q7R8");
const QString kPassword = QStringLiteral("Hunter2-secret");
const QString kPlanted = QStringLiteral("deploy with ") + kAwsKey + QStringLiteral(" and ") + kNpmToken
    + QStringLiteral(", the password is ") + kPassword + QStringLiteral(" for deploy@203.0.113.10");

// Which of the secrets `text` still holds.
QStringList secretsIn(const QString& text)
{
    QStringList found;
    for (const QString& secret : {kAwsKey, kNpmToken, kPassword}) {
        if (text.contains(secret))
            found.append(secret);
    }
    return found;
}

QString textIn(const QString& text) { return text; }
QString textIn(const std::optional<QString>& text) { return text.value_or(QString()); }

// Each text the record shows, as its forEachText names them.
template <typename Record>
QStringList textsOf(const Record& record)
{
    QStringList texts;
    Record::forEachText(record, [&texts](const auto& text) { texts.append(textIn(text)); });
    return texts;
}

// The record with every text it shows set to `text`.
template <typename Record>
Record filled(Record record, const QString& text)
{
    Record::forEachText(record, [&text](auto& field) { field = text; });
    return record;
}

template <typename Record>
QString textOf(const Record& record)
{
    return textsOf(record).join(u'\n');
}

template <typename T>
QString textOf(const QList<T>& list)
{
    QString all;
    for (const T& value : list)
        all += textOf(value);
    return all;
}

// A chat row with its plan choice and work item, so that every text it can show is there.
ChatMessage wholeChatMessage()
{
    ChatMessage message{};
    message.id = QUuid::createUuid();
    message.role = ChatMessageRole::assistant;
    message.planChoice = PlanChoicePayload{QUuid::createUuid(), {}, {PlanOption{QUuid::createUuid(), 1, {}, {}}}};
    message.workItem = AgentWorkItem{QUuid::createUuid(), AgentWorkItemKind::terminal, {}, {}, {}, {}};
    return message;
}

struct LiveSink {
    const char* name;
    std::function<void(LiveState&, const QString&)> write;
    std::function<QString(const LiveState&)> read;
};

QList<LiveSink> liveSinks()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const ChatMessage message = wholeChatMessage();
    return {
        {"status line", [](LiveState& l, const QString& t) { LiveStateSeed(l).setStatusLine(t); }, [](const LiveState& l) { return l.statusLine(); }},
        {"connection line", [](LiveState& l, const QString& t) { LiveStateSeed(l).setConnectionLine(t); }, [](const LiveState& l) { return l.connectionLine(); }},
        {"compact live status", [](LiveState& l, const QString& t) { LiveStateSeed(l).setCompactLiveStatus(t); }, [](const LiveState& l) { return l.compactLiveStatus(); }},
        {"live task title", [](LiveState& l, const QString& t) { LiveStateSeed(l).setLiveTaskTitle(t); }, [](const LiveState& l) { return l.liveTaskTitle(); }},
        {"planned next step", [](LiveState& l, const QString& t) { LiveStateSeed(l).setPlannedNextStep(t); }, [](const LiveState& l) { return l.plannedNextStep(); }},
        {"research preview", [](LiveState& l, const QString& t) { LiveStateSeed(l).setResearchPreview(t); }, [](const LiveState& l) { return l.researchPreview(); }},
        {"explored summary", [](LiveState& l, const QString& t) { LiveStateSeed(l).setExploredSummaryLine(t); }, [](const LiveState& l) { return l.exploredSummaryLine(); }},
        {"progress detail", [](LiveState& l, const QString& t) { JobProgressSnapshot p; p.coordinatorBars = {{QStringLiteral("c"), {}, 0.5, {}}}; LiveStateSeed(l).setJobProgress(filled(p, t)); },
         [](const LiveState& l) { return textOf(l.jobProgress()); }},
        {"thoughts", [now](LiveState& l, const QString& t) { LiveStateSeed(l).appendThoughtEntry(filled(AgentThoughtEntry{QUuid::createUuid(), AgentThoughtPhase::reasoning, {}, now, {}, {}}, t)); },
         [](const LiveState& l) { return textOf(l.thoughtLog()); }},
        {"thinking lines", [now](LiveState& l, const QString& t) { LiveStateSeed(l).appendThinkingLine(filled(AgentThinkingLine{QUuid::createUuid(), AgentThinkingLineKind::thought, {}, now}, t)); },
         [](const LiveState& l) { return textOf(l.thinkingLines()); }},
        {"trace", [](LiveState& l, const QString& t) { AgentTraceEvent e; e.id = QUuid::createUuid(); e = filled(e, t); LiveStateSeed(l).appendTraceEvent(e); LiveStateSeed(l).replaceNewestTraceEvent(e.kind, e); },
         [](const LiveState& l) { return textOf(l.traceEvents()); }},
        {"feed", [now](LiveState& l, const QString& t) { const LiveActivityFeedEntry e = filled(LiveActivityFeedEntry{QUuid::createUuid(), now, LiveActivityFeedKind::terminal, {}, {}, {}}, t); LiveStateSeed(l).appendLiveFeedEntry(e); LiveStateSeed(l).replaceLiveFeedEntry(e.id, e); },
         [](const LiveState& l) { return textOf(l.liveActivityFeed()); }},
        {"work trace", [now](LiveState& l, const QString& t) { LiveStateSeed(l).appendWorkItem(filled(AgentWorkItem{QUuid::createUuid(), AgentWorkItemKind::terminal, {}, {}, {}, now}, t)); },
         [](const LiveState& l) { return textOf(l.workTrace()); }},
        {"activities", [now](LiveState& l, const QString& t) { LiveStateSeed(l).prependActivity(filled(AgentActivity{QUuid::createUuid(), QStringLiteral("terminal"), {}, {}, now}, t)); },
         [](const LiveState& l) { return textOf(l.activities()); }},
        {"job rows", [](LiveState& l, const QString& t) { AgentJob j; j.id = QUuid::createUuid(); LiveStateSeed(l).setJobs({filled(j, t)}); },
         [](const LiveState& l) { return textOf(l.jobs()); }},
        {"working tasks", [](LiveState& l, const QString& t) { DerozuActiveTask r; r.id = QUuid::createUuid(); r = filled(r, t); LiveStateSeed(l).setWorkingTasks({r}); LiveStateSeed(l).setWorkerTabTasks({r}); },
         [](const LiveState& l) { return textOf(l.workingTasks()) + textOf(l.workerTabTasks()); }},
        {"hyper log", [](LiveState& l, const QString& t) { LiveStateSeed(l).appendHyperLogLine(t); }, [](const LiveState& l) { return l.hyperMissionLog().join(u'\n'); }},
        {"chat rows", [message](LiveState& l, const QString& t) { const ChatMessage m = filled(message, t); LiveStateSeed(l).appendMessage(m); LiveStateSeed(l).appendProgressMessage(m); LiveStateSeed(l).replaceMessageText(m.id, t); },
         [](const LiveState& l) { return textOf(l.messages()); }},
        {"chat rows grown at both ends", [message](LiveState& l, const QString& t) {
             ChatMessage newest = message;
             newest.text = QStringLiteral("newest");
             ChatMessage older = filled(message, t);
             older.id = QUuid::createUuid();
             LiveStateSeed(l).setMessages({newest});
             LiveStateSeed(l).setMessages({older, newest});
             ChatMessage oldest = older;
             oldest.id = QUuid::createUuid();
             ChatMessage added = oldest;
             added.id = QUuid::createUuid();
             LiveStateSeed(l).setMessages({oldest, older, newest});
             LiveStateSeed(l).setMessages({oldest, older, newest, added});
         },
         [](const LiveState& l) { return textOf(l.messages()); }},
        {"chat rows handed in at the front", [message](LiveState& l, const QString& t) {
             const ChatMessage older = filled(message, t);
             LiveStateSeed(l).appendMessage(message);
             LiveStateSeed(l).prependMessages({older});
         },
         [](const LiveState& l) { return textOf(l.messages()); }},
        {"terminal log", [](LiveState& l, const QString& t) { LiveStateSeed(l).appendTerminalText(t + u'\n'); }, [](const LiveState& l) { return l.terminalLog(); }},
    };
}

TEST(SecretSinks, TheLiveStateShowsNoSecretWhoeverPublishesIt)
{
    for (const LiveSink& sink : liveSinks()) {
        SCOPED_TRACE(sink.name);
        LiveState live;
        sink.write(live, kPlanted);
        EXPECT_EQ(secretsIn(sink.read(live)), QStringList());
        EXPECT_TRUE(sink.read(live).contains(QStringLiteral("deploy with"))) << "the rest of the text stays";
    }
}

// Every text of every record the live state publishes, as its forEachText names them,
// comes out masked, and keeps the words around the secret.
TEST(SecretSinks, EveryTextOfEveryLiveRecordIsMasked)
{
    const auto check = [](const auto& record, const char* name) {
        SCOPED_TRACE(name);
        const QStringList texts = textsOf(LiveTextMask::masked(filled(record, kPlanted)));
        ASSERT_FALSE(texts.isEmpty());
        for (const QString& text : texts) {
            EXPECT_EQ(secretsIn(text), QStringList());
            EXPECT_TRUE(text.contains(QStringLiteral("deploy with"))) << qPrintable(text);
        }
    };
    JobProgressSnapshot progress;
    progress.coordinatorBars = {CoordinatorBar{}};
    check(wholeChatMessage(), "chat row");
    check(AgentActivity{}, "activity");
    check(AgentJob{}, "job");
    check(AgentThinkingLine{}, "thinking line");
    check(AgentThoughtEntry{}, "thought");
    check(AgentTraceEvent{}, "trace event");
    check(AgentWorkItem{}, "work item");
    check(DerozuActiveTask{}, "task row");
    check(progress, "progress");
    check(LiveActivityFeedEntry{}, "feed row");
}

// forEachText names the texts of a record by hand: a field added to one changes its size,
// and this asks whether the new field is a text the record shows. The sizes are those of
// a 64-bit build (QString is 24 bytes there).
TEST(SecretSinks, ARecordThatGainsAFieldIsLookedAtForItsTexts)
{
    if constexpr (sizeof(void*) != 8)
        GTEST_SKIP() << "sizes recorded for 64-bit builds";
    const std::pair<const char*, std::pair<size_t, size_t>> records[] = {
        {"ChatMessage", {sizeof(ChatMessage), 440}},
        {"PlanChoicePayload", {sizeof(PlanChoicePayload), 64}},
        {"PlanOption", {sizeof(PlanOption), 72}},
        {"AgentActivity", {sizeof(AgentActivity), 104}},
        {"AgentJob", {sizeof(AgentJob), 224}},
        {"AgentThinkingLine", {sizeof(AgentThinkingLine), 56}},
        {"AgentThoughtEntry", {sizeof(AgentThoughtEntry), 72}},
        {"AgentTraceEvent", {sizeof(AgentTraceEvent), 184}},
        {"AgentWorkItem", {sizeof(AgentWorkItem), 112}},
        {"DerozuActiveTask", {sizeof(DerozuActiveTask), 96}},
        {"JobProgressSnapshot", {sizeof(JobProgressSnapshot), 168}},
        {"CoordinatorBar", {sizeof(CoordinatorBar), 80}},
        {"LiveActivityFeedEntry", {sizeof(LiveActivityFeedEntry), 96}},
    };
    for (const auto& [name, sizes] : records)
        EXPECT_EQ(sizes.first, sizes.second)
            << name << " has a new field: if it is a text the record shows, visit it in its forEachText; "
                       "then record the new size here";
}

// Command output arrives in pieces that cut secrets apart, and a private key spans many
// lines: the terminal log masks what it keeps, joined.
TEST(SecretSinks, TheTerminalLogMasksSecretsCutBetweenPieces)
{
    LiveState live;
    const QString output = QStringLiteral("$ ./configure\n") + kPlanted
        + QStringLiteral("\n-----BEGIN OPENSSH PRIVATE KEY-----\nb3BlbnNzaC1rZXktdjEAAAAABG5vbmU\nQyNTUxOQAAACDx\n"
                         "-----END OPENSSH PRIVATE KEY-----\ndone\n");
    for (qsizetype at = 0; at < output.size(); at += 7)
        LiveStateSeed(live).appendTerminalText(output.mid(at, 7));
    EXPECT_EQ(secretsIn(live.terminalLog()), QStringList());
    EXPECT_FALSE(live.terminalLog().contains(QStringLiteral("b3BlbnNzaC1rZXktdjEAAAAABG5vbmU")));
    EXPECT_TRUE(live.terminalLog().endsWith(QStringLiteral("-----END OPENSSH PRIVATE KEY-----\ndone\n")));
}

TEST(SecretSinks, TheLogsTheChatFileAndTheSyncKeepNoSecret)
{
    TestHome home;

    StudioLog::error(kPlanted);
    EXPECT_EQ(secretsIn(StudioLog::entries().first().message), QStringList()) << "studio log";

    TaskAuditLog::record(QStringLiteral("run_terminal"), kPlanted, std::nullopt, true);
    QFile audit(TaskAuditLog::filePath());
    ASSERT_TRUE(audit.open(QIODevice::ReadOnly));
    EXPECT_EQ(secretsIn(QString::fromUtf8(audit.readAll())), QStringList()) << "audit log";

    ChatMessage message = filled(wholeChatMessage(), kPlanted);
    message.date = QDateTime::currentDateTimeUtc();
    QJsonArray stored;
    for (const StoredChatMessage& row : ChatSessionCodec::store({message}))
        stored.append(row.toJson());
    EXPECT_EQ(secretsIn(QString::fromUtf8(QJsonDocument(stored).toJson())), QStringList()) << "chat file";

    ChatSyncAgentState state;
    state.statusLine = kPlanted;
    state.compactLiveStatus = kPlanted;
    state.plannedNextStep = kPlanted;
    state.researchPreview = kPlanted;
    AgentJob job = filled(AgentJob{}, kPlanted);
    job.id = QUuid::createUuid();
    job.prompt = kPlanted;
    state.jobs = {job};
    state.thoughtLog = {filled(AgentThoughtEntry{QUuid::createUuid(), AgentThoughtPhase::reasoning, {}, message.date, {}, {}}, kPlanted)};
    const QJsonObject snapshot = ChatSyncAgentSnapshot::build(state, {});
    EXPECT_EQ(secretsIn(QString::fromUtf8(QJsonDocument(snapshot).toJson())), QStringList()) << "agent snapshot";

    ChatSyncPushBody::Inputs inputs;
    inputs.agentState = state;
    const QJsonObject body = ChatSyncPushBody::assemble(inputs);
    EXPECT_EQ(secretsIn(QString::fromUtf8(QJsonDocument(body).toJson())), QStringList()) << "sync push";
}

} // namespace
