#include "EngineFixture.h"

#include "platform/Clock.h"
#include "platform/DateCodec.h"

#include <chrono>

using namespace std::chrono_literals;

namespace {

class AgentEngineTraceTest : public EngineFixture {
protected:
    // A running request whose thinking started now, with the header clock going.
    void startClock()
    {
        engine.setIsRunning(true);
        engine.setThinkingStartedAt(Clock::shared().now());
        engine.startThoughtHeaderTimer();
    }

    QList<AgentTraceEvent> headers() const
    {
        QList<AgentTraceEvent> found;
        for (const AgentTraceEvent& event : engine.traceEvents()) {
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

TEST_F(AgentEngineTraceTest, HeaderCountsSecondsInOneEventUpdatedInPlace)
{
    startClock();
    engine.emitInvestigation(QStringLiteral("first"));

    clockScope.clock().advance(1s);
    ASSERT_EQ(headers().size(), 1);
    EXPECT_EQ(headers().first().title, QStringLiteral("Thought briefly"));
    EXPECT_EQ(engine.thoughtHeaderSeconds(), 1);
    expectOnlyKindTitleAndDetail(headers().first());
    const QUuid id = headers().first().id;

    clockScope.clock().advance(1s);
    EXPECT_EQ(headers().first().title, QStringLiteral("Thought for 2s"));

    // Rows added meanwhile stay where they are; the header neither moves nor grows.
    engine.emitInvestigation(QStringLiteral("second"));
    clockScope.clock().advance(28s);
    ASSERT_EQ(engine.traceEvents().size(), 3);
    EXPECT_EQ(engine.traceEvents().at(0).title, QStringLiteral("first"));
    EXPECT_EQ(engine.traceEvents().at(1).id, id);
    EXPECT_EQ(engine.traceEvents().at(1).title, QStringLiteral("Thought for 30s"));
    EXPECT_EQ(engine.traceEvents().at(2).title, QStringLiteral("second"));
    EXPECT_EQ(engine.thoughtHeaderSeconds(), 30);
    EXPECT_DOUBLE_EQ(engine.traceEvents().at(1).ts, DateCodec::toReferenceSeconds(Clock::shared().now()));
    // Every tick of a running request is pushed to the cloud.
    EXPECT_GE(hostServices.pushes, 30);
}

TEST_F(AgentEngineTraceTest, HeaderPushedOutOfTheListComesBackAsANewEvent)
{
    startClock();
    clockScope.clock().advance(1s);
    const QUuid first = headers().first().id;
    for (int i = 0; i < 200; ++i)
        engine.emitInvestigation(QStringLiteral("row %1").arg(i));
    EXPECT_TRUE(headers().isEmpty());

    clockScope.clock().advance(1s);
    ASSERT_EQ(headers().size(), 1);
    EXPECT_NE(headers().first().id, first);
    EXPECT_EQ(engine.traceEvents().size(), 200);
    EXPECT_EQ(engine.traceEvents().last().kind, AgentTraceEventKind::thoughtHeader);
    EXPECT_EQ(engine.traceEvents().first().title, QStringLiteral("row 1"));
}

TEST_F(AgentEngineTraceTest, ClockStopsWhenTheStartIsClearedOrTheRunEnds)
{
    startClock();
    clockScope.clock().advance(3s);
    engine.setThinkingStartedAt(std::nullopt);
    clockScope.clock().advance(5s);
    ASSERT_EQ(headers().size(), 1);
    EXPECT_EQ(headers().first().title, QStringLiteral("Thought for 3s"));
    EXPECT_EQ(engine.thoughtHeaderSeconds(), 3);

    // A clock that ended stays ended even when thinking starts again without a restart.
    engine.setThinkingStartedAt(Clock::shared().now());
    clockScope.clock().advance(2s);
    EXPECT_EQ(headers().first().title, QStringLiteral("Thought for 3s"));

    startClock();
    clockScope.clock().advance(1s);
    engine.setIsRunning(false);
    clockScope.clock().advance(4s);
    EXPECT_EQ(engine.thoughtHeaderSeconds(), 1);
}

TEST_F(AgentEngineTraceTest, RestartingTheClockKeepsOneTicker)
{
    startClock();
    engine.startThoughtHeaderTimer();
    engine.startThoughtHeaderTimer();
    int headerUpdates = 0;
    QObject::connect(&engine, &AgentEngine::traceEventsChanged, [&] { ++headerUpdates; });
    clockScope.clock().advance(2s);
    EXPECT_EQ(headerUpdates, 2);
    EXPECT_EQ(hostServices.pushes, 2);
}

TEST_F(AgentEngineTraceTest, ClearResetsTheTimelineAndStopsTheClock)
{
    startClock();
    engine.emitNextStep(QStringLiteral("Plan tools"));
    engine.emitResearchPreview(QStringLiteral("notes"));
    engine.setExploredSummaryLine(QStringLiteral("Explored 3 files"));
    clockScope.clock().advance(2s);

    engine.clearTraceSession();
    EXPECT_TRUE(engine.traceEvents().isEmpty());
    EXPECT_TRUE(engine.exploredSummaryLine().isEmpty());
    EXPECT_EQ(engine.thoughtHeaderSeconds(), 0);
    EXPECT_TRUE(engine.plannedNextStep().isEmpty());
    EXPECT_TRUE(engine.researchPreview().isEmpty());

    clockScope.clock().advance(3s);
    EXPECT_TRUE(engine.traceEvents().isEmpty());
    EXPECT_EQ(engine.thoughtHeaderSeconds(), 0);
}

struct TypedEmitterCase {
    const char* name;
    void (AgentEngine::*emit)(const QString&);
    AgentTraceEventKind kind;
};

TEST_F(AgentEngineTraceTest, TypedEmittersTrimAndSkipBlankText)
{
    const TypedEmitterCase cases[] = {
        {"investigation", &AgentEngine::emitInvestigation, AgentTraceEventKind::investigation},
        {"diagnosis", &AgentEngine::emitDiagnosis, AgentTraceEventKind::diagnosis},
        {"next step", &AgentEngine::emitNextStep, AgentTraceEventKind::nextStep},
    };
    for (const TypedEmitterCase& c : cases) {
        SCOPED_TRACE(c.name);
        engine.clearTraceSession();
        (engine.*c.emit)(QStringLiteral(" \n\t "));
        EXPECT_TRUE(engine.traceEvents().isEmpty());

        (engine.*c.emit)(QStringLiteral("  Reading the build log\n"));
        (engine.*c.emit)(QStringLiteral("  Reading the build log\n"));
        ASSERT_EQ(engine.traceEvents().size(), 2); // no de-duplication
        const AgentTraceEvent& event = engine.traceEvents().first();
        EXPECT_EQ(event.kind, c.kind);
        EXPECT_EQ(event.title, QStringLiteral("Reading the build log"));
        EXPECT_FALSE(event.detail);
        expectOnlyKindTitleAndDetail(event);
        EXPECT_NE(event.id, engine.traceEvents().last().id);
    }
}

TEST_F(AgentEngineTraceTest, NextStepIsKeptOnlyWhenItSaysSomething)
{
    engine.emitNextStep(QStringLiteral(" Build the app "));
    EXPECT_EQ(engine.plannedNextStep(), QStringLiteral("Build the app"));
    engine.emitNextStep(QString());
    engine.emitNextStep(QStringLiteral("\n"));
    EXPECT_EQ(engine.plannedNextStep(), QStringLiteral("Build the app"));
}

TEST_F(AgentEngineTraceTest, ResearchPreviewKeepsTheFirst1200Characters)
{
    const QString text = QStringLiteral("  ") + emoji(4998);
    engine.emitResearchPreview(text);
    EXPECT_EQ(engine.researchPreview(), QStringLiteral("  ") + emoji(1198));
    ASSERT_EQ(engine.traceEvents().size(), 1);
    const AgentTraceEvent& event = engine.traceEvents().first();
    EXPECT_EQ(event.kind, AgentTraceEventKind::research);
    EXPECT_EQ(event.title, QStringLiteral("Research complete"));
    EXPECT_EQ(event.detail, engine.researchPreview());
    expectOnlyKindTitleAndDetail(event);

    engine.emitResearchPreview(QString());
    EXPECT_EQ(engine.traceEvents().size(), 2);
    EXPECT_TRUE(engine.researchPreview().isEmpty());
}

TEST_F(AgentEngineTraceTest, SecretsNeverReachThePublishedLines)
{
    const QString key = QStringLiteral("sk-ant-api03-abcdefghijklmnopqrstuvwxyz0123456789");
    engine.emitNextStep(QStringLiteral("use ") + key);
    engine.emitResearchPreview(QStringLiteral("found ") + key);
    EXPECT_FALSE(engine.plannedNextStep().contains(key));
    EXPECT_FALSE(engine.researchPreview().contains(key));
    for (const AgentTraceEvent& event : engine.traceEvents()) {
        EXPECT_FALSE(event.title.contains(key));
        EXPECT_FALSE(event.detail.value_or(QString()).contains(key));
    }
}

TEST_F(AgentEngineTraceTest, NothingIsPushedWhileNoRequestRuns)
{
    engine.emitInvestigation(QStringLiteral("idle"));
    engine.emitResearchPreview(QStringLiteral("idle"));
    EXPECT_EQ(engine.traceEvents().size(), 2);
    EXPECT_EQ(hostServices.pushes, 0);

    engine.setIsRunning(true);
    engine.emitDiagnosis(QStringLiteral("busy"));
    EXPECT_EQ(hostServices.pushes, 1);
}

} // namespace
