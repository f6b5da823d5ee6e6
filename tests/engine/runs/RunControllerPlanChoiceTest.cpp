/*
 * Lets a small coroutine offer plans, then answers, replaces, stops or destroys its wait. Waiting
 * puts a card row and a pending choice into the live state and starts a progress pulse; an answer
 * changes these at once, but the coroutine wakes only when the event loop turns. Tests therefore
 * look before and after settle(), and move the pulse by advancing the fixture's clock. The answer
 * list is shared with the coroutine, so its size tells how often the run woke.
 */
#include "engine/EngineFixture.h"

#include "services/chat/ChatSessionFiles.h"
#include "services/chat/ChatSessionStore.h"

#include "support/RunPartsSeed.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <memory>
#include <vector>

namespace {

using Selection = TaskOrchestrator::PlanSelection;

// Stands in for the run that offers the plans: it records every answer it wakes with.
QCoro::Task<void> planChoiceCaller(AgentEngine* engine, std::shared_ptr<std::vector<Selection>> answers)
{
    PlanOption first;
    first.id = QUuid::createUuid();
    first.index = 1;
    first.title = QStringLiteral("Native app");
    // Copies the first plan, so the ID has to be replaced as well or both plans would share one.
    PlanOption second = first;
    second.id = QUuid::createUuid();
    second.index = 2;
    second.title = QStringLiteral("Web app");
    ModelProfile model;
    model.name = QStringLiteral("Planner");
    const QList<PlanOption> options{first, second};
    const QString prompt = QStringLiteral("build a notes app");
    // A QCoro task runs at once up to its first suspension, so the card is already up when offer()
    // returns. The options, prompt and model are locals of the coroutine and stay alive while it
    // is suspended.
    const Selection answer = co_await RunPartsSeed(engine->runs()).planChoice().wait(options, prompt, model);
    // Uses only the list, which the coroutine co-owns, and not the engine, which may be gone by
    // the time the wait ends.
    answers->push_back(answer);
}

class RunControllerPlanChoiceTest : public EngineFixture {
protected:
    RunControllerPlanChoiceTest() { engine.sessions().setSessionStore(&store); }

    // Starts a waiting run; the returned list fills when it wakes.
    std::shared_ptr<std::vector<Selection>> offer(AgentEngine& target)
    {
        // Shared ownership, so the list is valid whichever of the test and the coroutine finishes
        // first.
        auto answers = std::make_shared<std::vector<Selection>>();
        tasks.push_back(planChoiceCaller(&target, answers));
        return answers;
    }
    std::shared_ptr<std::vector<Selection>> offer() { return offer(engine); }

    // Throws when no choice is pending, so it has to be read after offer() and before the answer,
    // which clears the pending choice.
    QUuid pendingID() const { return engine.live().pendingPlanChoice().value().requestID; }

    // Finds the row by request, since cards of earlier choices stay in the chat. A missing card is
    // recorded as a failure and the first row stands in, because a reference has to be returned.
    const ChatMessage& card(const QUuid& requestID) const
    {
        for (const ChatMessage& message : engine.live().messages()) {
            if (message.planChoice && message.planChoice->requestID == requestID)
                return message;
        }
        ADD_FAILURE() << "no plan-choice row";
        return engine.live().messages().first();
    }

    static void settle()
    {
        // A fixed number of passes and not a wait for a condition, because several tests settle to
        // show that nothing arrives.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    ChatSessionStore store;
    std::vector<QCoro::Task<void>> tasks;
};

TEST_F(RunControllerPlanChoiceTest, WaitingChoiceShowsCardPulseAndThinkingLine)
{
    const auto answers = offer();
    ASSERT_TRUE(engine.live().pendingPlanChoice());
    EXPECT_EQ(engine.live().pendingPlanChoice()->prompt, QStringLiteral("build a notes app"));
    EXPECT_EQ(engine.live().pendingPlanChoice()->options.size(), 2);

    const ChatMessage& row = engine.live().messages().last();
    EXPECT_EQ(row.role, ChatMessageRole::planChoice);
    EXPECT_EQ(row.text, QStringLiteral("Choose a plan"));
    // The row carries the same choice as the pending one, so an answer given on the card names the
    // right request.
    EXPECT_EQ(row.planChoice, engine.live().pendingPlanChoice());
    EXPECT_FALSE(row.planChoiceResolved);
    EXPECT_EQ(engine.live().thinkingLines().last().text, QStringLiteral("Waiting for your plan choice…"));

    EXPECT_DOUBLE_EQ(engine.live().jobProgress().fraction, 0.14);
    EXPECT_EQ(engine.live().jobProgress().phase, QStringLiteral("Planning"));
    EXPECT_EQ(engine.live().jobProgress().detail, QStringLiteral("Pick a plan below"));
    EXPECT_EQ(engine.live().jobProgress().modelName, QStringLiteral("Planner"));
    // One pulse step is 900 ms and adds 0.02, taking 0.14 to 0.16.
    clockScope.clock().advance(std::chrono::milliseconds(900));
    EXPECT_NEAR(engine.live().jobProgress().fraction, 0.16, 1e-9);
    // Ten more even steps would reach 0.36; staying below 0.22 shows that the pulse is bounded
    // however long the user takes.
    clockScope.clock().advance(std::chrono::milliseconds(900 * 10));
    EXPECT_LT(engine.live().jobProgress().fraction, 0.22);

    // No time-out: only an answer or Stop ends the wait.
    settle();
    EXPECT_TRUE(answers->empty());
}

TEST_F(RunControllerPlanChoiceTest, AnswerLabelsTheCardSavesAndWakesTheRunAfterReturning)
{
    struct Case {
        Selection selection;
        QString label;
    };
    // Two plans are on offer, yet the label for all of them says 3 workers, so that number does
    // not follow the options.
    for (const Case& c : {Case{Selection::option(2), QStringLiteral("Plan 2 selected")},
                          Case{Selection::all(), QStringLiteral("Run all 3 workers")},
                          Case{Selection::skip(), QStringLiteral("Skipped plan")}}) {
        SCOPED_TRACE(c.label.toStdString());
        // A new chat per case gives each its own session file, so the last saved row below belongs
        // to this case.
        engine.sessions().startNewChat(std::nullopt);
        const QUuid session = engine.live().currentSessionID().value();
        const auto answers = offer();
        const QUuid id = pendingID();

        RunPartsSeed(engine.runs()).planChoice().resolve(id, c.selection);
        // The run goes on only after the card's call has returned.
        EXPECT_TRUE(answers->empty());
        EXPECT_FALSE(engine.live().pendingPlanChoice());
        EXPECT_EQ(card(id).planChoiceResolved, true);
        EXPECT_EQ(card(id).planChoiceSelectionLabel, c.label);

        // Read before settle(): the labelled card has to be on disk by the time resolve() returns,
        // not when the run goes on.
        const auto saved = ChatSessionFiles::readMessages(session);
        ASSERT_TRUE(saved);
        ASSERT_FALSE(saved->isEmpty());
        EXPECT_EQ(saved->last().planChoiceSelectionLabel, c.label);

        settle();
        ASSERT_EQ(answers->size(), 1u);
        EXPECT_EQ(answers->front(), c.selection);
        // The pulse ended with the choice.
        const double fraction = engine.live().jobProgress().fraction;
        // Three steps' worth of time. A pulse still running could move the fraction, while a
        // stopped one leaves the very same value, so an exact comparison works.
        clockScope.clock().advance(std::chrono::milliseconds(900 * 3));
        EXPECT_EQ(engine.live().jobProgress().fraction, fraction);
    }
}

TEST_F(RunControllerPlanChoiceTest, StaleAndRepeatedAnswersChangeNothing)
{
    const auto answers = offer();
    const QUuid id = pendingID();

    // An ID no card carries must neither wake the run nor close the open choice.
    RunPartsSeed(engine.runs()).planChoice().resolve(QUuid::createUuid(), Selection::option(1));
    settle();
    EXPECT_TRUE(answers->empty());
    EXPECT_EQ(engine.live().pendingPlanChoice()->requestID, id);
    EXPECT_FALSE(card(id).planChoiceResolved);

    RunPartsSeed(engine.runs()).planChoice().resolve(id, Selection::option(2));
    // The first answer wins: this one arrives before the run has even woken, and must change
    // neither the answer it gets nor the card's label.
    RunPartsSeed(engine.runs()).planChoice().resolve(id, Selection::all());
    settle();
    ASSERT_EQ(answers->size(), 1u);
    EXPECT_EQ(answers->front(), Selection::option(2));
    EXPECT_EQ(card(id).planChoiceSelectionLabel, QStringLiteral("Plan 2 selected"));

    // The answered card of an earlier choice cannot touch the next one.
    const auto nextAnswers = offer();
    const QUuid next = pendingID();
    // Answers are matched by request ID and not given to whichever choice happens to be open.
    RunPartsSeed(engine.runs()).planChoice().resolve(id, Selection::all());
    settle();
    EXPECT_TRUE(nextAnswers->empty());
    EXPECT_EQ(engine.live().pendingPlanChoice()->requestID, next);
}

TEST_F(RunControllerPlanChoiceTest, SecondWaitEndsTheFirstWithSkipAndKeepsItsOwnPulse)
{
    const auto first = offer();
    const QUuid firstID = pendingID();
    // Offered while the first choice is still open, which ends that wait without any answer from
    // the user.
    const auto second = offer();
    const QUuid secondID = pendingID();
    ASSERT_NE(firstID, secondID);

    settle();
    ASSERT_EQ(first->size(), 1u);
    EXPECT_EQ(first->front(), Selection::skip());
    EXPECT_TRUE(second->empty());
    // Skip came from being replaced, not from the user, so the card is not marked as answered.
    EXPECT_FALSE(card(firstID).planChoiceResolved);

    // The first run waking up must not stop the pulse of the choice still open.
    const double fraction = engine.live().jobProgress().fraction;
    // The first run woke during settle() above, so had it ended the pulse, this step would leave
    // the fraction unchanged.
    clockScope.clock().advance(std::chrono::milliseconds(900));
    EXPECT_GT(engine.live().jobProgress().fraction, fraction);

    RunPartsSeed(engine.runs()).planChoice().resolve(secondID, Selection::option(1));
    settle();
    ASSERT_EQ(second->size(), 1u);
    EXPECT_EQ(second->front(), Selection::option(1));
    // Answering the second choice must not wake the first run again.
    EXPECT_EQ(first->size(), 1u);
}

TEST_F(RunControllerPlanChoiceTest, StopAnswersSkipAndLeavesTheCardUnanswered)
{
    const auto answers = offer();
    const QUuid id = pendingID();

    engine.stop();
    EXPECT_FALSE(engine.live().pendingPlanChoice());
    settle();
    ASSERT_EQ(answers->size(), 1u);
    EXPECT_EQ(answers->front(), Selection::skip());

    // A late press on the card after Stop: the wait is already over, so it neither wakes the run a
    // second time nor labels the card.
    RunPartsSeed(engine.runs()).planChoice().resolve(id, Selection::option(1));
    settle();
    EXPECT_EQ(answers->size(), 1u);
    EXPECT_FALSE(card(id).planChoiceResolved);
    EXPECT_FALSE(card(id).planChoiceSelectionLabel);
}

TEST_F(RunControllerPlanChoiceTest, EngineGoingAwayWakesTheRunOnceWithSkip)
{
    // Uses an engine of its own, since the fixture's cannot be destroyed in the middle of a test.
    auto doomed = std::make_unique<AgentEngine>();
    doomed->sessions().setSessionStore(&store);
    const auto answers = offer(*doomed);
    ASSERT_TRUE(doomed->live().pendingPlanChoice());

    // The coroutine is still suspended here. Going away has to end its wait with an answer, or the
    // run would hang for good.
    doomed.reset();
    settle();
    ASSERT_EQ(answers->size(), 1u);
    EXPECT_EQ(answers->front(), Selection::skip());
}

} // namespace
