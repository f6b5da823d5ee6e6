#include "LiveStateFixture.h"

#include "platform/Clock.h"
#include "platform/DateCodec.h"

#include <chrono>
#include <functional>
#include "support/LiveStateSeed.h"

using namespace std::chrono_literals;

namespace {

class ReasoningTraceTest : public LiveStateFixture {
protected:
    // A running request whose thinking started now, with the header clock going.
    void startClock()
    {
        LiveStateSeed(live).setIsRunning(true);
        LiveStateSeed(live).setThinkingStartedAt(Clock::shared().now());
        trace.startThoughtHeaderTimer();
    }

    QList<AgentTraceEvent> headers() const
    {
        QList<AgentTraceEvent> found;
        for (const AgentTraceEvent& event : live.traceEvents()) {
            if (event.kind == AgentTraceEventKind::thoughtHeader)
                found.append(event);
        }
        return found;
    }

    void expectOnlyKindTitleAndDetail(const AgentTraceEvent& event)
    {
        EXPECT_FALSE(event.path);
        EXPECT_FALSE(event.phase);
        EXPECT_FALSE(event.stepIndex);
        EXPECT_FALSE(event.stepTotal);
        EXPECT_FALSE(event.linesAdded);
        EXPECT_FALSE(event.linesRemoved);
        EXPECT_DOUBLE_EQ(event.ts, DateCodec::toReferenceSeconds(Clock::shared().now()));
    }
};

TEST_F(ReasoningTraceTest, HeaderCountsSecondsInOneEventUpdatedInPlace)
{
    startClock();
    trace.emitInvestigation(QStringLiteral("first"));

    clockScope.clock().advance(1s);
    ASSERT_EQ(headers().size(), 1);
    EXPECT_EQ(headers().first().title, QStringLiteral("Thought briefly"));
    EXPECT_EQ(live.thoughtHeaderSeconds(), 1);
    expectOnlyKindTitleAndDetail(headers().first());
    const QUuid id = headers().first().id;

    clockScope.clock().advance(1s);
    EXPECT_EQ(headers().first().title, QStringLiteral("Thought for 2s"));

    // Rows added meanwhile stay where they are; the header neither moves nor grows.
    trace.emitInvestigation(QStringLiteral("second"));
    clockScope.clock().advance(28s);
    ASSERT_EQ(live.traceEvents().size(), 3);
    EXPECT_EQ(live.traceEvents().at(0).title, QStringLiteral("first"));
    EXPECT_EQ(live.traceEvents().at(1).id, id);
    EXPECT_EQ(live.traceEvents().at(1).title, QStringLiteral("Thought for 30s"));
    EXPECT_EQ(live.traceEvents().at(2).title, QStringLiteral("second"));
    EXPECT_EQ(live.thoughtHeaderSeconds(), 30);
    EXPECT_DOUBLE_EQ(live.traceEvents().at(1).ts, DateCodec::toReferenceSeconds(Clock::shared().now()));
    // Every tick of a running request is pushed to the cloud.
    EXPECT_GE(host.pushes, 30);
}

TEST_F(ReasoningTraceTest, HeaderPushedOutOfTheListComesBackAsANewEvent)
{
    startClock();
    clockScope.clock().advance(1s);
    const QUuid first = headers().first().id;
    for (int i = 0; i < 200; ++i)
        trace.emitInvestigation(QStringLiteral("row %1").arg(i));
    EXPECT_TRUE(headers().isEmpty());

    clockScope.clock().advance(1s);
    ASSERT_EQ(headers().size(), 1);
    EXPECT_NE(headers().first().id, first);
    EXPECT_EQ(live.traceEvents().size(), 200);
    EXPECT_EQ(live.traceEvents().last().kind, AgentTraceEventKind::thoughtHeader);
    EXPECT_EQ(live.traceEvents().first().title, QStringLiteral("row 1"));
}

TEST_F(ReasoningTraceTest, ClockStopsWhenTheStartIsClearedOrTheRunEnds)
{
    startClock();
    clockScope.clock().advance(3s);
    LiveStateSeed(live).setThinkingStartedAt(std::nullopt);
    clockScope.clock().advance(5s);
    ASSERT_EQ(headers().size(), 1);
    EXPECT_EQ(headers().first().title, QStringLiteral("Thought for 3s"));
    EXPECT_EQ(live.thoughtHeaderSeconds(), 3);

    // A clock that ended stays ended even when thinking starts again without a restart.
    LiveStateSeed(live).setThinkingStartedAt(Clock::shared().now());
    clockScope.clock().advance(2s);
    EXPECT_EQ(headers().first().title, QStringLiteral("Thought for 3s"));

    startClock();
    clockScope.clock().advance(1s);
    LiveStateSeed(live).setIsRunning(false);
    clockScope.clock().advance(4s);
    EXPECT_EQ(live.thoughtHeaderSeconds(), 1);
}

TEST_F(ReasoningTraceTest, RestartingTheClockKeepsOneTicker)
{
    startClock();
    trace.startThoughtHeaderTimer();
    trace.startThoughtHeaderTimer();
    int headerUpdates = 0;
    QObject::connect(&live, &LiveState::traceEventsChanged, [&] { ++headerUpdates; });
    clockScope.clock().advance(2s);
    EXPECT_EQ(headerUpdates, 2);
    EXPECT_EQ(host.pushes, 2);
}

TEST_F(ReasoningTraceTest, ClearResetsTheTimelineAndStopsTheClock)
{
    startClock();
    trace.emitNextStep(QStringLiteral("Plan tools"));
    trace.emitResearchPreview(QStringLiteral("notes"));
    LiveStateSeed(live).setExploredSummaryLine(QStringLiteral("Explored 3 files"));
    clockScope.clock().advance(2s);

    trace.clearTraceSession();
    EXPECT_TRUE(live.traceEvents().isEmpty());
    EXPECT_TRUE(live.exploredSummaryLine().isEmpty());
    EXPECT_EQ(live.thoughtHeaderSeconds(), 0);
    EXPECT_TRUE(live.plannedNextStep().isEmpty());
    EXPECT_TRUE(live.researchPreview().isEmpty());

    clockScope.clock().advance(3s);
    EXPECT_TRUE(live.traceEvents().isEmpty());
    EXPECT_EQ(live.thoughtHeaderSeconds(), 0);
}

struct TypedEmitterCase {
    const char* name;
    void (ReasoningTrace::*emit)(const QString&);
    AgentTraceEventKind kind;
};

TEST_F(ReasoningTraceTest, TypedEmittersTrimAndSkipBlankText)
{
    const TypedEmitterCase cases[] = {
        {"investigation", &ReasoningTrace::emitInvestigation, AgentTraceEventKind::investigation},
        {"diagnosis", &ReasoningTrace::emitDiagnosis, AgentTraceEventKind::diagnosis},
        {"next step", &ReasoningTrace::emitNextStep, AgentTraceEventKind::nextStep},
    };
    // Called through std::invoke: g++ 12 with the undefined-behaviour sanitizer builds a
    // ".*" call on the fixture's reference member with a wrong object address.
    for (const TypedEmitterCase& c : cases) {
        SCOPED_TRACE(c.name);
        trace.clearTraceSession();
        std::invoke(c.emit, trace, QStringLiteral(" \n\t "));
        EXPECT_TRUE(live.traceEvents().isEmpty());

        std::invoke(c.emit, trace, QStringLiteral("  Reading the build log\n"));
        std::invoke(c.emit, trace, QStringLiteral("  Reading the build log\n"));
        ASSERT_EQ(live.traceEvents().size(), 2); // no de-duplication
        const AgentTraceEvent& event = live.traceEvents().first();
        EXPECT_EQ(event.kind, c.kind);
        EXPECT_EQ(event.title, QStringLiteral("Reading the build log"));
        EXPECT_FALSE(event.detail);
        expectOnlyKindTitleAndDetail(event);
        EXPECT_NE(event.id, live.traceEvents().last().id);
    }
}

TEST_F(ReasoningTraceTest, NextStepIsKeptOnlyWhenItSaysSomething)
{
    trace.emitNextStep(QStringLiteral(" Build the app "));
    EXPECT_EQ(live.plannedNextStep(), QStringLiteral("Build the app"));
    trace.emitNextStep(QString());
    trace.emitNextStep(QStringLiteral("\n"));
    EXPECT_EQ(live.plannedNextStep(), QStringLiteral("Build the app"));
}

TEST_F(ReasoningTraceTest, ResearchPreviewKeepsTheFirst1200Characters)
{
    const QString text = QStringLiteral("  ") + emoji(4998);
    trace.emitResearchPreview(text);
    EXPECT_EQ(live.researchPreview(), QStringLiteral("  ") + emoji(1198));
    ASSERT_EQ(live.traceEvents().size(), 1);
    const AgentTraceEvent& event = live.traceEvents().first();
    EXPECT_EQ(event.kind, AgentTraceEventKind::research);
    EXPECT_EQ(event.title, QStringLiteral("Research complete"));
    EXPECT_EQ(event.detail, live.researchPreview());
    expectOnlyKindTitleAndDetail(event);

    trace.emitResearchPreview(QString());
    EXPECT_EQ(live.traceEvents().size(), 2);
    EXPECT_TRUE(live.researchPreview().isEmpty());
}

TEST_F(ReasoningTraceTest, SecretsNeverReachThePublishedLines)
{
    const QString key = QStringLiteral("sk-ant-api03-abcdefghijklmnopqrstuvwxyz0123456789");
    trace.emitNextStep(QStringLiteral("use ") + key);
    trace.emitResearchPreview(QStringLiteral("found ") + key);
    EXPECT_FALSE(live.plannedNextStep().contains(key));
    EXPECT_FALSE(live.researchPreview().contains(key));
    for (const AgentTraceEvent& event : live.traceEvents()) {
        EXPECT_FALSE(event.title.contains(key));
        EXPECT_FALSE(event.detail.value_or(QString()).contains(key));
    }
}

TEST_F(ReasoningTraceTest, NothingIsPushedWhileNoRequestRuns)
{
    trace.emitInvestigation(QStringLiteral("idle"));
    trace.emitResearchPreview(QStringLiteral("idle"));
    EXPECT_EQ(live.traceEvents().size(), 2);
    EXPECT_EQ(host.pushes, 0);

    LiveStateSeed(live).setIsRunning(true);
    trace.emitDiagnosis(QStringLiteral("busy"));
    EXPECT_EQ(host.pushes, 1);
}

} // namespace
