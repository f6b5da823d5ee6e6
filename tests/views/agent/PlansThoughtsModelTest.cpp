/*
 * Checks the functions that turn a run's state and its thought entries into the texts, symbols and
 * colours of the thoughts panel, without building a widget. The current time is an argument of the
 * header call and the locale an argument of the card call, so the expected texts can be written
 * out in full. A card is made in one call from a whole entry, which is why the phase cases and the
 * pill cases both build entries and compare single fields of the result.
 */
#include "theme/StudioTheme.h"
#include "views/agent/PlansThoughtsModel.h"

#include <gtest/gtest.h>

namespace {

// A fixed instant instead of the real clock, so that each start below lies an exact number of
// milliseconds from it.
const QDateTime kThoughtsNow = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);

} // namespace

// Elapsed time is cut to whole seconds, not rounded, and then raised to at least one: 2'999 ms
// reads 2s, while 400 ms gives 0 and reads 1s.
TEST(PlansThoughtsModel, HeaderStatus)
{
    using PlansThoughtsModel::headerStatus;
    const struct {
        bool running;
        // No value is a run whose start is unknown, which differs from 0, a start at this very
        // moment: the first reads "Analyzing", the second counts.
        std::optional<qint64> startedMsAgo; // negative: a start in the future
        QString expected;
    } cases[] = {
        {false, std::nullopt, QStringLiteral("Complete")},
        // Idle reads "Complete" whatever the start says.
        {false, 30'000, QStringLiteral("Complete")},
        {true, std::nullopt, QStringLiteral("Analyzing\u2026")},
        {true, 0, QStringLiteral("Thinking for 1s")},
        {true, 400, QStringLiteral("Thinking for 1s")},
        {true, 1'000, QStringLiteral("Thinking for 1s")},
        {true, 2'999, QStringLiteral("Thinking for 2s")},
        {true, 61'900, QStringLiteral("Thinking for 61s")},
        // Never minutes or hours.
        {true, 75'000, QStringLiteral("Thinking for 75s")},
        {true, 7'200'000, QStringLiteral("Thinking for 7200s")},
        // A start in the future, however far, is the 1 s minimum, not a negative count.
        {true, -400, QStringLiteral("Thinking for 1s")},
        {true, -5'500, QStringLiteral("Thinking for 1s")},
    };
    for (const auto& c : cases) {
        // The offset counts backwards, so its sign is turned: 2'999 becomes 2.999 s before now and
        // -5'500 becomes 5.5 s after it.
        std::optional<QDateTime> start;
        if (c.startedMsAgo)
            start = kThoughtsNow.addMSecs(-*c.startedMsAgo);
        EXPECT_EQ(headerStatus(c.running, start, kThoughtsNow), c.expected)
            << c.running << " " << c.startedMsAgo.value_or(-1);
    }
}

TEST(PlansThoughtsModel, BodyTextsAndWhenTheLiveLineRuns)
{
    using namespace PlansThoughtsModel;
    EXPECT_EQ(emptyText(true), QStringLiteral("Building plan\u2026"));
    EXPECT_EQ(emptyText(false), QStringLiteral("No thoughts yet \u2014 send a task or drop a screenshot."));
    EXPECT_EQ(liveStatusText(QString()), QStringLiteral("Planning next moves\u2026"));
    // Shown as given: white space alone is a status too.
    EXPECT_EQ(liveStatusText(QStringLiteral(" ")), QStringLiteral(" "));
    EXPECT_EQ(liveStatusText(QStringLiteral("Reading main.cpp")), QStringLiteral("Reading main.cpp"));

    // Both conditions must hold; the four calls are the whole truth table.
    EXPECT_TRUE(showsLiveStatus(true, true));
    EXPECT_FALSE(showsLiveStatus(true, false));
    EXPECT_FALSE(showsLiveStatus(false, true));
    EXPECT_FALSE(showsLiveStatus(false, false));

    EXPECT_EQ(chevronSymbol(true), QStringLiteral("chevron.down"));
    EXPECT_EQ(chevronSymbol(false), QStringLiteral("chevron.right"));
    EXPECT_EQ(headerSymbol(), QStringLiteral("brain.head.profile"));
}

TEST(PlansThoughtsModel, EveryPhaseHasItsCard)
{
    using Phase = AgentThoughtPhase;
    const struct {
        Phase phase;
        QColor color;
        const char* label;
        const char* icon;
    } cases[] = {
        {Phase::situation, StudioTheme::systemBlue(), "SITUATION", "person.text.rectangle"},
        {Phase::understanding, StudioTheme::systemIndigo(), "UNDERSTANDING", "lightbulb"},
        {Phase::reasoning, StudioTheme::systemPurple(), "THOUGHT", "brain.head.profile"},
        {Phase::diagnosis, StudioTheme::systemOrange(), "DIAGNOSIS", "stethoscope"},
        {Phase::plan, StudioTheme::systemCyan(), "PLAN", "list.number"},
        {Phase::vision, StudioTheme::systemPurple(), "VISION", "eye"},
        {Phase::route, StudioTheme::systemIndigo(), "ROUTING", "arrow.triangle.branch"},
        {Phase::step, StudioTheme::accent(), "STEP", "forward.fill"},
        {Phase::tool, StudioTheme::systemYellow(), "TOOL", "hammer.fill"},
        {Phase::worker, StudioTheme::systemMint(), "WORKER", "person.2.fill"},
        {Phase::done, StudioTheme::systemGreen(), "DONE", "checkmark.circle.fill"},
    };
    // A phase added to the list without a row here stops the test before the loop.
    ASSERT_EQ(std::size(cases), allAgentThoughtPhases().size());
    for (const auto& c : cases) {
        const AgentThoughtEntry entry{QUuid::createUuid(), c.phase, QStringLiteral("text"), kThoughtsNow, {}, {}};
        const PlansThoughtsModel::ThoughtCard card = PlansThoughtsModel::card(entry, QLocale::c());
        EXPECT_EQ(card.color, c.color) << c.label;
        EXPECT_EQ(card.label, QString::fromUtf8(c.label));
        EXPECT_EQ(card.icon, QString::fromUtf8(c.icon));
    }
}

TEST(PlansThoughtsModel, StepPillTimeAndText)
{
    // Built in local time because the card shows local time; a UTC date would tie the expected
    // 14:07 to the machine's zone. The 42 seconds show that minutes are cut, not rounded up to
    // 14:08.
    const QDateTime date = QDateTime(QDate(2027, 3, 9), QTime(14, 7, 42));
    const struct {
        std::optional<int> index;
        std::optional<int> total;
        // No value means no pill at all, not an empty one. A pill needs both numbers, and a total
        // of 0 counts as none.
        std::optional<QString> pill;
    } cases[] = {
        {2, 5, QStringLiteral("Step 2/5")},
        // The index is not checked against the total.
        {7, 5, QStringLiteral("Step 7/5")},
        {2, 0, std::nullopt},
        {std::nullopt, 5, std::nullopt},
        {2, std::nullopt, std::nullopt},
    };
    const QString text = QStringLiteral("line one\n\n  line three with <b>markup</b> kept  ");
    for (const auto& c : cases) {
        const AgentThoughtEntry entry{QUuid::createUuid(), AgentThoughtPhase::step, text, date, c.index, c.total};
        const PlansThoughtsModel::ThoughtCard card = PlansThoughtsModel::card(entry, QLocale::c());
        EXPECT_EQ(card.stepPill, c.pill);
        // Hours and minutes only, in the local zone; the text whole and untrimmed.
        EXPECT_EQ(card.time, QStringLiteral("14:07"));
        EXPECT_EQ(card.text, text);
    }
    // The C locale's short form has seconds; the card does not.
    EXPECT_EQ(PlansThoughtsModel::timeOfDay(date, QLocale(QStringLiteral("de_DE"))), QStringLiteral("14:07"));
    // The separator comes from the locale, so the same time has a full stop here and a colon in
    // German.
    EXPECT_EQ(PlansThoughtsModel::timeOfDay(date, QLocale(QStringLiteral("fi_FI"))), QStringLiteral("14.07"));
    // An invalid date gives an empty text.
    EXPECT_EQ(PlansThoughtsModel::timeOfDay(QDateTime(), QLocale::c()), QString());
}
