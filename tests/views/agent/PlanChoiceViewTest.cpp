/*
 * Checks the card that offers several plans, from its texts and fold rules up to clicks that reach
 * the engine. A click goes from the card to the engine, which clears the pending choice and marks
 * the chat message; the card itself changes when setResolution hands it that message's state. The
 * fixture plays the transcript's part in between, so tests call offerChoice, then showCard, then
 * click and redraw. Other tests cover answers to a request that isn't pending, cards that open
 * already answered, and the rendered look.
 */
#include "views/agent/PlanChoiceView.h"
#include "views/agent/PlanChoiceViewModel.h"

#include "services/engine/AgentEngine.h"
#include "support/TestHome.h"
#include "theme/StudioTheme.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPalette>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <memory>
#include "support/LiveStateSeed.h"

namespace {

// The index is the plan's own number, which shows in its title and is sent as the answer. It is
// independent of the position in the list.
PlanOption planOption(int index, const QString& title, const QString& body)
{
    PlanOption option;
    option.id = QUuid::createUuid();
    option.index = index;
    option.title = title;
    option.body = body;
    return option;
}

// Three plans, numbered out of their order in the list: the second row is plan 2, the
// first plan 7.
PlanChoicePayload threePlans()
{
    PlanChoicePayload payload;
    // A new request id on every call, so two payloads from here count as different requests even
    // though their plans read the same.
    payload.requestID = QUuid::createUuid();
    payload.prompt = QStringLiteral("build a notes app");
    payload.options = {planOption(7, "SwiftUI notes", "One window with a sidebar and an editor."),
                       planOption(2, "Web notes", "A small site with local storage."),
                       planOption(3, "Command line", "Notes kept as Markdown files.")};
    return payload;
}

QStringList rowTitles(const PlanChoiceView& card)
{
    QStringList titles;
    // Finds the title label by its object name and uses it unchecked, so every row needs a child
    // called planTitle.
    for (QWidget* row : card.optionRows())
        titles.append(row->findChild<QLabel*>(QStringLiteral("planTitle"))->text());
    return titles;
}

// A foreground run waiting on a plan choice, as the engine leaves it: the pending
// choice and its message in the chat. The card is the transcript's card for it.
class PlanChoiceViewTest : public TestHomeFixture {
protected:
    // Declared before the card, so the card, which is built on the engine's runs, is destroyed
    // first.
    AgentEngine engine;
    PlanChoicePayload payload = threePlans();
    // Fixed for the whole test: offering again puts a message with the same id in place of the old
    // one.
    QUuid messageID = QUuid::createUuid();
    std::unique_ptr<PlanChoiceView> card;

    // Passing false leaves out the pending request and puts just the message into the chat, as if
    // nothing were waiting for this card's answer.
    void offerChoice(bool pending = true)
    {
        if (pending)
            LiveStateSeed(engine.live()).setPendingPlanChoice(payload);
        ChatMessage message;
        message.id = messageID;
        message.role = ChatMessageRole::planChoice;
        message.text = QStringLiteral("Choose a plan");
        message.planChoice = payload;
        message.date = QDateTime::currentDateTimeUtc();
        // Replaces the whole list, so the chat holds exactly this message. The message helper
        // below relies on it being the first.
        engine.chatRows().setMessages({message});
    }

    // Replaces the card of an earlier call, so a reference returned before is no longer valid. The
    // payload must be set up beforehand, since it is read here.
    PlanChoiceView& showCard(bool resolved = false, std::optional<QString> label = std::nullopt)
    {
        card = std::make_unique<PlanChoiceView>(engine.runs(), payload, resolved, std::move(label));
        // heightForWidth returns a negative value for a widget whose height doesn't depend on its
        // width; 400 is used then.
        card->resize(420, card->heightForWidth(420) > 0 ? card->heightForWidth(420) : 400);
        card->show();
        QCoreApplication::processEvents();
        return *card;
    }

    // Needs offerChoice to have run, as taking the first element of an empty list is not allowed.
    const ChatMessage& message() const { return engine.live().messages().constFirst(); }

    // What the transcript does when the message changes: draw the card again.
    void redrawFromMessage()
    {
        // Updates the existing card and doesn't build a new one, so references that a test holds
        // stay valid across the redraw.
        card->setResolution(message().planChoiceResolved, message().planChoiceSelectionLabel);
        QCoreApplication::processEvents();
    }
};

TEST(PlanChoiceViewModelTest, TextsFollowTheOptionsOwnNumbers)
{
    namespace Model = PlanChoiceViewModel;
    // The question counts the plans, whereas a row uses its plan's own number: the option with
    // index 7 reads "Plan 7" and selects 7, wherever it stands.
    EXPECT_EQ(Model::question(3), QStringLiteral("I have 3 plans — which one?"));
    EXPECT_EQ(Model::question(2), QStringLiteral("I have 2 plans — which one?"));
    const PlanOption seventh = planOption(7, "Tiny", "");
    EXPECT_EQ(Model::rowTitle(seventh), QStringLiteral("Plan 7: Tiny"));
    EXPECT_EQ(Model::rowSelection(seventh), TaskOrchestrator::PlanSelection::option(7));
    // An answered card without a stored label falls back to a general text; a stored label is
    // shown as it is.
    EXPECT_EQ(Model::answerLabel(std::nullopt), QStringLiteral("Plan selected"));
    EXPECT_EQ(Model::answerLabel(QStringLiteral("Skipped plan")), QStringLiteral("Skipped plan"));
    // The outline is the theme's cyan with its alpha scaled, to 0.35 of it while the card is open
    // and to 0.20 once answered.
    EXPECT_NEAR(Model::outlineColor(false).alphaF(), StudioTheme::systemCyan().alphaF() * 0.35, 1e-4);
    EXPECT_NEAR(Model::outlineColor(true).alphaF(), StudioTheme::systemCyan().alphaF() * 0.20, 1e-4);
}

TEST(PlanChoiceViewModelTest, FoldingOpensAnsweredCardsFoldedAndFoldsOnTheAnswer)
{
    // Answered before it was first shown, as after a restart, so it opens folded without any
    // change having been reported.
    PlanChoiceViewModel::Folding restored;
    restored.firstShown(true);
    EXPECT_FALSE(restored.expanded());

    PlanChoiceViewModel::Folding live;
    live.firstShown(false);
    EXPECT_TRUE(live.expanded());
    // The arguments are the old and the new state. Going from false to true is the step that
    // folds; the same call with true and true further down leaves the fold alone.
    live.resolvedChanged(false, true);
    EXPECT_FALSE(live.expanded());
    live.toggle();
    EXPECT_TRUE(live.expanded());
    // Redraws that keep it answered, or take the answer back, leave the user's fold.
    live.resolvedChanged(true, true);
    EXPECT_TRUE(live.expanded());
    live.resolvedChanged(true, false);
    EXPECT_TRUE(live.expanded());

    // The first argument is the answered state, the second the unfolded one. Folded, the gap
    // between header and rows must be 0, or the hidden rows would still leave a space.
    EXPECT_EQ(PlanChoiceViewModel::parts(true, false).spacing, 0);
    EXPECT_EQ(PlanChoiceViewModel::parts(true, true).spacing, 12);
    // Unfolding an answered card shows the plans for reading, not for choosing again.
    EXPECT_FALSE(PlanChoiceViewModel::parts(true, true).rowsClickable);
}

TEST_F(PlanChoiceViewTest, OpenCardAsksWithEveryPlanAndTheFixedAnswers)
{
    // Two plans remain, so the question says 2, while the caption of the run-all button is fixed
    // and doesn't follow the number of plans.
    payload.options.removeLast();
    offerChoice();
    PlanChoiceView& view = showCard();

    EXPECT_EQ(view.questionLabel()->text(), QStringLiteral("I have 2 plans — which one?"));
    EXPECT_EQ(view.subtitleLabel()->text(), QStringLiteral("Pick one approach, or run all in parallel with workers."));
    EXPECT_EQ(rowTitles(view), (QStringList{"Plan 7: SwiftUI notes", "Plan 2: Web notes"}));
    EXPECT_EQ(view.runAllButton()->text(), QStringLiteral("Run all 3 (workers)"));
    EXPECT_EQ(view.skipButton()->text(), QStringLiteral("Skip — execute now"));
    // The header belongs to the answered card. An open one has none, so it can't be folded by
    // hand.
    EXPECT_EQ(view.headerButton(), nullptr);
    EXPECT_TRUE(view.rowsArea()->isVisible());
    // Rows of an open card are buttons; those of an answered card are not, as a later test checks.
    for (QWidget* row : view.optionRows())
        EXPECT_NE(qobject_cast<QAbstractButton*>(row), nullptr);
    EXPECT_EQ(view.outlineColor(), PlanChoiceViewModel::outlineColor(false));
}

// Each answer reaches the engine as the selection it stands for; the engine marks the
// message, and the redrawn card folds with the engine's label.
TEST_F(PlanChoiceViewTest, EachAnswerIsSentAndTheRedrawnCardFoldsWithItsLabel)
{
    struct Case {
        const char* name;
        // A function and not a pointer, because every case gets a new card and the control has to
        // be looked up in that one.
        std::function<QAbstractButton*(PlanChoiceView&)> control;
        QString label;
    };
    const QList<Case> cases{
        {"first row, plan 7", [](PlanChoiceView& v) { return qobject_cast<QAbstractButton*>(v.optionRows().at(0)); },
         "Plan 7 selected"},
        {"second row, plan 2", [](PlanChoiceView& v) { return qobject_cast<QAbstractButton*>(v.optionRows().at(1)); },
         "Plan 2 selected"},
        {"run all", [](PlanChoiceView& v) { return v.runAllButton(); }, "Run all 3 workers"},
        {"skip", [](PlanChoiceView& v) { return v.skipButton(); }, "Skipped plan"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Payload, pending choice and card are renewed in this order for every case. The previous
        // round used up its pending choice, and both calls below read the payload.
        payload = threePlans();
        offerChoice();
        PlanChoiceView& view = showCard();

        QTest::mouseClick(c.control(view), Qt::LeftButton);
        // The click is handled in full before mouseClick returns, so the engine's state can be
        // checked with no wait.
        EXPECT_FALSE(engine.live().pendingPlanChoice().has_value());
        EXPECT_TRUE(message().planChoiceResolved);
        EXPECT_EQ(message().planChoiceSelectionLabel, c.label);
        // Until the host draws it again the card stays as it was.
        EXPECT_FALSE(view.isResolved());

        redrawFromMessage();
        // The same card object now shows the answer: the header and its label have taken the place
        // of the question, the subtitle and the buttons, whose accessors return null.
        EXPECT_TRUE(view.isResolved());
        EXPECT_FALSE(view.isExpanded());
        EXPECT_FALSE(view.rowsArea()->isVisible());
        EXPECT_EQ(view.answerLabel()->text(), c.label);
        EXPECT_EQ(view.chevronLabel()->property("symbol").toString(), QStringLiteral("chevron.right"));
        EXPECT_EQ(view.questionLabel(), nullptr);
        EXPECT_EQ(view.subtitleLabel(), nullptr);
        EXPECT_EQ(view.runAllButton(), nullptr);
        EXPECT_EQ(view.outlineColor(), PlanChoiceViewModel::outlineColor(true));
    }
}

TEST_F(PlanChoiceViewTest, ClicksForARequestNoLongerPendingChangeNothing)
{
    // Leaves this card's request out of the pending state, though its message is in the chat.
    offerChoice(false);
    // Another request is waiting: this card's answers must not reach it.
    PlanChoicePayload other = threePlans();
    // The plans are the same but the request id differs, so an answer matched by plan number alone
    // would wrongly be taken for this request.
    LiveStateSeed(engine.live()).setPendingPlanChoice(other);
    const QList<ChatMessage> before = engine.live().messages();
    PlanChoiceView& view = showCard();

    // Gathers all the controls before the first click, two buttons and three rows, so each way of
    // answering is tried.
    QList<QAbstractButton*> controls{view.runAllButton(), view.skipButton()};
    for (QWidget* row : view.optionRows())
        controls.append(qobject_cast<QAbstractButton*>(row));
    for (QAbstractButton* control : controls)
        QTest::mouseClick(control, Qt::LeftButton);

    // Neither the message nor the other pending request may have changed, and the card still asks
    // its question.
    EXPECT_EQ(engine.live().messages(), before);
    EXPECT_EQ(engine.live().pendingPlanChoice(), other);
    EXPECT_FALSE(view.isResolved());
    EXPECT_NE(view.questionLabel(), nullptr);
    EXPECT_EQ(view.optionRows().size(), 3);
}

TEST_F(PlanChoiceViewTest, RestoredAnsweredCardOpensFoldedAndItsRowsIgnoreClicks)
{
    // Pending under the same request, so a click that got through would be taken.
    offerChoice();
    // Answered but without a label, which brings up the general text in the header.
    PlanChoiceView& view = showCard(true, std::nullopt);

    EXPECT_FALSE(view.isExpanded());
    EXPECT_FALSE(view.rowsArea()->isVisible());
    EXPECT_EQ(view.answerLabel()->text(), QStringLiteral("Plan selected"));
    // The check mark has no accessor of its own, so it is searched for among the header's labels
    // by its symbol property.
    const QList<QLabel*> symbols = view.headerButton()->findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(symbols.begin(), symbols.end(), [](QLabel* label) {
        return label->property("symbol").toString() == QStringLiteral("checkmark.circle.fill");
    }));

    QTest::mouseClick(view.headerButton(), Qt::LeftButton);
    EXPECT_TRUE(view.isExpanded());
    EXPECT_EQ(view.chevronLabel()->property("symbol").toString(), QStringLiteral("chevron.down"));
    EXPECT_TRUE(view.rowsArea()->isVisible());
    EXPECT_EQ(rowTitles(view), (QStringList{"Plan 7: SwiftUI notes", "Plan 2: Web notes", "Plan 3: Command line"}));
    EXPECT_EQ(view.subtitleLabel(), nullptr);
    EXPECT_EQ(view.skipButton(), nullptr);
    // Waits, with events running, until the rows' height limit is lifted. Until then they may be
    // cut off, and the clicks below could miss them.
    QTRY_COMPARE(view.rowsArea()->maximumHeight(), QWIDGETSIZE_MAX);

    for (QWidget* row : view.optionRows()) {
        // A plain widget takes the click without answering; the pending choice and the message are
        // checked after all three rows.
        EXPECT_EQ(qobject_cast<QAbstractButton*>(row), nullptr);
        QTest::mouseClick(row, Qt::LeftButton);
    }
    EXPECT_TRUE(engine.live().pendingPlanChoice().has_value());
    EXPECT_FALSE(message().planChoiceResolved);

    QTest::mouseClick(view.headerButton(), Qt::LeftButton);
    EXPECT_FALSE(view.isExpanded());
    // Folding by the header may take a moment to hide the rows, so this polls. The answer that
    // arrives through setResolution is expected to hide them at once, with no wait.
    QTRY_VERIFY(!view.rowsArea()->isVisible());
}

TEST_F(PlanChoiceViewTest, AnswerFoldsAnExpandedCardAtOnceAndLaterOnlyTheHeaderFolds)
{
    offerChoice();
    PlanChoiceView& view = showCard();
    // Hands the answer to the card directly, with no click and no engine involved, so what is
    // tested here is the card's own reaction to the change.
    view.setResolution(true, QStringLiteral("Plan 2 selected"));
    EXPECT_FALSE(view.isExpanded());
    EXPECT_FALSE(view.rowsArea()->isVisible());

    QTest::mouseClick(view.headerButton(), Qt::LeftButton);
    EXPECT_TRUE(view.isExpanded());
    // A redraw with the same answer keeps the unfolded rows.
    view.setResolution(true, QStringLiteral("Plan 2 selected"));
    // The answer was already known, so this second call is a plain redraw and must leave the
    // user's fold as it is.
    EXPECT_TRUE(view.isExpanded());
    EXPECT_TRUE(view.rowsArea()->isVisible());
}

// Looked at by eye: the open and the answered card in a transcript-like column.
TEST_F(PlanChoiceViewTest, Screenshot)
{
    offerChoice();
    QWidget transcript;
    transcript.setAutoFillBackground(true);
    QPalette palette = transcript.palette();
    palette.setColor(QPalette::Window, StudioTheme::sidebar());
    transcript.setPalette(palette);
    auto* column = new QVBoxLayout(&transcript);
    // Created without a parent; adding them to the column makes the transcript their parent, which
    // deletes them at the end of the test.
    auto* open = new PlanChoiceView(engine.runs(), payload, false, std::nullopt);
    auto* answered = new PlanChoiceView(engine.runs(), payload, true, QStringLiteral("Plan 2 selected"));
    auto* folded = new PlanChoiceView(engine.runs(), payload, true, std::nullopt);
    column->addWidget(open);
    column->addWidget(answered);
    column->addWidget(folded);
    column->addStretch(1);
    transcript.resize(440, 720);
    transcript.show();
    // Unfolds the middle card alone, so the picture shows an open, an unfolded and a folded one.
    QTest::mouseClick(answered->headerButton(), Qt::LeftButton);
    // The rows have to be at full height before the grab, or the picture would catch them half
    // unfolded.
    QTRY_COMPARE(answered->rowsArea()->maximumHeight(), QWIDGETSIZE_MAX);
    QCoreApplication::processEvents();

    const QImage shot = transcript.grab().toImage();
    // A point in the middle of the top edge, 6 down. With a padding of 14 it lies above the
    // content, so it shows the bare fill of the card.
    const QPoint inside = open->geometry().topLeft() + QPoint(open->width() / 2, 6);
    EXPECT_EQ(QColor(shot.pixel(inside)).rgb(), StudioTheme::chatAssistantBg().rgb());
    // Folded, the card is the header alone within its padding.
    EXPECT_EQ(folded->height(), folded->headerButton()->height() + 2 * 14);
    if (const QByteArray dir = qgetenv("DUZIVE_SHOT_DIR"); !dir.isEmpty())
        shot.save(QDir(QString::fromLocal8Bit(dir)).filePath("plan-cards.png"));
}

} // namespace
