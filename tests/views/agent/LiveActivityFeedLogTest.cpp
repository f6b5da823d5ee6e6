/*
 * Checks the live feed console from two sides: the model's rules for row parts and following, on
 * hand-made values, and the real widget, fed through an AgentEngine. The widget tests share one
 * path: makeLog shows the console, the test changes the engine, settle lets the pending sync run,
 * and then the rows, scroll bar and recorded scrolls are read. Before settle the old rows are
 * still there. The panel state belongs to the fixture, so tests can both set it and see what the
 * console writes into it.
 */
#include "views/agent/LiveActivityFeedLog.h"
#include "views/agent/LiveActivityFeedLogModel.h"
#include "views/agent/LiveActivityFeedLogTerminalBlock.h"

#include "services/engine/AgentEngine.h"
#include "support/EventLoopWait.h"
#include "support/TestHome.h"
#include "theme/StudioTheme.h"
#include "views/common/LineClampedLabel.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include "support/LiveStateSeed.h"

namespace {

namespace FeedModel = LiveActivityFeedLogModel;
using FeedKind = LiveActivityFeedKind;
using Scroll = FeedModel::Scroll;

// Each call makes a fresh id, so entries with the same text are still different rows, and a test
// that wants to find a row again has to keep the entry or its id. The date is the same for all, so
// it says nothing about their order.
LiveActivityFeedEntry feedEntry(FeedKind kind, const QString& title, const QString& detail = {},
                                std::optional<double> progress = std::nullopt)
{
    LiveActivityFeedEntry entry;
    entry.id = QUuid::createUuid();
    entry.date = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    entry.kind = kind;
    entry.title = title;
    entry.detail = detail;
    entry.progress = progress;
    return entry;
}

AgentTraceEvent feedTrace(const QString& title)
{
    AgentTraceEvent event;
    event.id = QUuid::createUuid();
    event.kind = AgentTraceEvent::Kind::read;
    event.title = title;
    return event;
}

// Sets the process-wide TZ variable for one scope and puts it back afterwards, so that a test of
// local times gives the same text on every machine. Nested objects have to end in reverse order,
// or the wrong zone is restored.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) : m_saved(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        // The C library may go on using the zone it read earlier; tzset makes it read TZ again.
        tzset();
    }
    ~ScopedTimeZone()
    {
        // qgetenv returns an empty array both for an unset variable and for an empty one, so the
        // flag is needed to put back the right one of the two.
        if (m_had)
            qputenv("TZ", m_saved);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray m_saved;
    bool m_had;
};

} // namespace

TEST(LiveActivityFeedLogModelTest, RowPartsFollowTheEntry)
{
    const ScopedTimeZone zone("Asia/Kolkata");
    // 1,800,000,000 s is 08:00:00 UTC; India is 5:30 ahead.
    EXPECT_EQ(FeedModel::timeText(QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC)), QStringLiteral("13:30:00"));
    // 12 hours and 5 seconds later it is 20:00:05 UTC, which is 01:30:05 the next day in India:
    // the hour wraps at midnight and keeps its leading zero.
    EXPECT_EQ(FeedModel::timeText(QDateTime::fromSecsSinceEpoch(1'800'000'000 + 12 * 3600 + 5, Qt::UTC)),
              QStringLiteral("01:30:05"));

    struct ProgressCase {
        std::optional<double> progress;
        std::optional<QString> percent; // none: no bar and no percentage
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A bar needs a value strictly between 0 and 1. Halves round up: 0.125 is 12.5 percent and
    // gives 13%. 0.0001 reads 0% but still has a bar, because the value is judged before rounding.
    // NaN needs its own case: every ordering comparison with it is false, so a check that only
    // rejects values that are too small or too large would let it through.
    const QList<ProgressCase> cases{
        {0.5, QStringLiteral("50%")},   {0.996, QStringLiteral("100%")}, {0.005, QStringLiteral("1%")},
        {0.125, QStringLiteral("13%")}, {0.0001, QStringLiteral("0%")},  {std::nullopt, std::nullopt},
        {0.0, std::nullopt},            {1.0, std::nullopt},            {-0.2, std::nullopt},
        {1.7, std::nullopt},            {nan, std::nullopt},            {inf, std::nullopt},
        {-inf, std::nullopt},
    };
    for (const ProgressCase& c : cases) {
        const auto shown = FeedModel::shownProgress(feedEntry(FeedKind::tool, "t", {}, c.progress));
        // Stops the test on a mismatch, before the percent of a case without one is dereferenced.
        // The -99 only stands for "no value" in the message.
        ASSERT_EQ(shown.has_value(), c.percent.has_value()) << c.progress.value_or(-99);
        if (shown) {
            EXPECT_EQ(FeedModel::percentText(*shown), *c.percent) << *c.progress;
        }
    }

    EXPECT_FALSE(FeedModel::showsDetailLine(feedEntry(FeedKind::thought, "t", "why")));
    EXPECT_TRUE(FeedModel::showsDetailLine(feedEntry(FeedKind::tool, "t", "why")));
    EXPECT_FALSE(FeedModel::showsDetailLine(feedEntry(FeedKind::tool, "t")));

    EXPECT_EQ(FeedModel::titleColor(FeedKind::controller), StudioTheme::accent());
    EXPECT_EQ(FeedModel::titleColor(FeedKind::heartbeat), StudioTheme::muted());
    EXPECT_EQ(FeedModel::titleColor(FeedKind::thought), StudioTheme::withOpacity(StudioTheme::systemPurple(), 0.9));
    EXPECT_EQ(FeedModel::titleColor(FeedKind::status), StudioTheme::primaryText());
}

// Which watched change scrolls, and how, while following is on and off.
TEST(LiveActivityFeedLogModelTest, FollowingTableOfChanges)
{
    FeedModel::Observed base;
    base.feedCount = 3;
    base.lastID = QUuid::createUuid();
    base.lastTitle = QStringLiteral("Build");
    base.traceCount = 2;
    base.terminalLog = QStringLiteral("$ make\n");
    base.liveStatus = QStringLiteral("Building");
    base.isRunning = true;

    struct FollowCase {
        const char* name;
        std::function<void(FeedModel::Observed&)> change;
        Scroll whileFollowing;
        bool runStart = false;
    };
    // The feed is watched by its count, its last id and its last title. A drop at the front
    // changes only the count and a replaced heartbeat only the id, so one cannot stand in for the
    // other. The end of a run jumps at once, while the other changes glide.
    const QList<FollowCase> cases{
        {"nothing", [](auto&) {}, Scroll::none},
        {"new entry", [](auto& o) { ++o.feedCount; o.lastID = QUuid::createUuid(); }, Scroll::animated},
        {"entry dropped at the front", [](auto& o) { --o.feedCount; }, Scroll::animated},
        {"heartbeat replaced in place", [](auto& o) { o.lastID = QUuid::createUuid(); }, Scroll::animated},
        {"feed emptied", [](auto& o) { o.feedCount = 0; o.lastID.reset(); o.lastTitle.clear(); }, Scroll::animated},
        {"new title on the last entry", [](auto& o) { o.lastTitle = QStringLiteral("Link"); }, Scroll::animated},
        {"trace event", [](auto& o) { ++o.traceCount; }, Scroll::animated},
        {"terminal output", [](auto& o) { o.terminalLog += QStringLiteral("ok\n"); }, Scroll::animated},
        {"live status", [](auto& o) { o.liveStatus = QStringLiteral("Linking"); }, Scroll::animated},
        {"run ends", [](auto& o) { o.isRunning = false; }, Scroll::atOnce},
    };
    for (const FollowCase& c : cases) {
        FeedModel::Observed after = base;
        c.change(after);
        // The extra parentheses keep the preprocessor from splitting the braced value at its comma
        // into two macro arguments.
        EXPECT_EQ(FeedModel::follow(base, after, true), (FeedModel::FollowStep{c.whileFollowing, true})) << c.name;
        EXPECT_EQ(FeedModel::follow(base, after, false), (FeedModel::FollowStep{Scroll::none, false})) << c.name;
    }

    // Only a run start turns following back on, together with any other change.
    FeedModel::Observed idle = base;
    idle.isRunning = false;
    FeedModel::Observed started = base;
    started.feedCount = 9;
    // Between the two, isRunning goes from false to true and feedCount from 3 to 9. The new count
    // alone would glide, or do nothing with following off; the run start wins over both.
    EXPECT_EQ(FeedModel::follow(idle, started, false), (FeedModel::FollowStep{Scroll::atOnce, true}));
}

// Members are destroyed in reverse order: the spy, then the log, then the state and the engine
// that the log was built on. Declaring the log above those two would let it outlive them.
class LiveActivityFeedLogTest : public TestHomeFixture {
protected:
    AgentEngine engine;
    LiveActivityPanelState state;
    std::unique_ptr<LiveActivityFeedLog> log;
    std::unique_ptr<QSignalSpy> spy;

    // The spy is attached before the widget is shown, so the scroll of the first showing is
    // recorded too. The height of 200 is kept low so that a few dozen rows overflow it, which the
    // scroll tests need.
    void makeLog(bool show = true)
    {
        log = std::make_unique<LiveActivityFeedLog>(engine.live(), state);
        spy = std::make_unique<QSignalSpy>(log.get(), &LiveActivityFeedLog::followed);
        log->resize(520, 200);
        if (show) {
            log->show();
            settle();
        }
    }

    // The log shows what the engine changed at most once a frame.
    void settle()
    {
        // Without a log nothing is pending and the wait ends at once. The result is not looked at,
        // so a wait that runs out can only show in the expectations that follow.
        processEventsUntil([this] { return !log || !log->isSyncPending(); });
        QCoreApplication::processEvents();
        // Called outside a running event loop, processEvents leaves deferred deletes waiting, and
        // findChild could still find widgets already given to deleteLater. The last pass handles
        // what the deletes bring about.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    // The scrolls decided since the last call.
    QList<Scroll> takeScrolls()
    {
        QList<Scroll> scrolls;
        for (const QList<QVariant>& call : *spy)
            scrolls.append(call.at(0).value<Scroll>());
        spy->clear();
        return scrolls;
    }

    // The list is copied, extended and set as a whole, so the log gets any number of entries as
    // one change. Titles start at "Step 0" again on each call, while the ids stay unique.
    void fillFeed(int count)
    {
        QList<LiveActivityFeedEntry> feed = engine.live().liveActivityFeed();
        for (int index = 0; index < count; ++index)
            feed.append(feedEntry(FeedKind::tool, QStringLiteral("Step %1").arg(index), QStringLiteral("detail")));
        engine.activity().setLiveActivityFeed(feed);
        settle();
    }

    // The entry keeps its id unless the change replaces it, so the log sees an edited row and not
    // a new one. The feed must not be empty, because last() needs an element. The caller has to
    // settle.
    void replaceLast(const std::function<void(LiveActivityFeedEntry&)>& change)
    {
        QList<LiveActivityFeedEntry> feed = engine.live().liveActivityFeed();
        change(feed.last());
        engine.activity().setLiveActivityFeed(feed);
    }
};

TEST_F(LiveActivityFeedLogTest, FollowingAsATableOfEngineEvents)
{
    // What is there before the log appears does not count as a change.
    engine.runStatusLine().setRunning(true);
    engine.activity().setLiveActivityFeed({feedEntry(FeedKind::status, "first"), feedEntry(FeedKind::tool, "second")});
    LiveStateSeed(engine.live()).setTerminalLog(QStringLiteral("$ ls\n"));
    engine.activity().setCompactLiveStatus(QStringLiteral("Reading"));
    makeLog();
    EXPECT_EQ(takeScrolls(), (QList<Scroll>{Scroll::atOnce})) << "only the first showing";

    struct EventCase {
        const char* name;
        std::function<void()> act;
        QList<Scroll> expected;
    };
    // The cases run in order on one engine, each starting where the one before ended: the title
    // case renames the entry appended just above it, and the run has to end before it can start.
    // An empty list means no scroll, as a new detail, a new progress or an earlier title leaves
    // the count, the last id and the last title as they were.
    const QList<EventCase> cases{
        {"new entry", [&] { engine.activity().appendLiveFeed(FeedKind::tool, "third", {}); }, {Scroll::animated}},
        {"new title on the last entry", [&] { replaceLast([](auto& e) { e.title = "third, again"; }); },
         {Scroll::animated}},
        {"detail of the last entry", [&] { replaceLast([](auto& e) { e.detail = "more"; }); }, {}},
        {"progress of the last entry", [&] { replaceLast([](auto& e) { e.progress = 0.4; }); }, {}},
        {"an earlier entry",
         [&] {
             QList<LiveActivityFeedEntry> feed = engine.live().liveActivityFeed();
             feed[0].title = QStringLiteral("first, renamed");
             engine.activity().setLiveActivityFeed(feed);
         },
         {}},
        {"trace event", [&] { engine.activity().setTraceEvents({feedTrace("a.txt")}); }, {Scroll::animated}},
        {"terminal output", [&] { LiveStateSeed(engine.live()).setTerminalLog(engine.live().terminalLog() + "a.txt\n"); }, {Scroll::animated}},
        {"live status", [&] { engine.activity().setCompactLiveStatus(QStringLiteral("Writing")); }, {Scroll::animated}},
        {"run ends", [&] { engine.runStatusLine().setRunning(false); }, {Scroll::atOnce}},
        {"run starts", [&] { engine.runStatusLine().setRunning(true); }, {Scroll::atOnce}},
        {"thinking clock only", [&] { engine.trace().setThoughtHeaderSeconds(7); }, {}},
    };
    for (const EventCase& c : cases) {
        c.act();
        settle();
        EXPECT_EQ(takeScrolls(), c.expected) << c.name;
    }
}

TEST_F(LiveActivityFeedLogTest, UserScrollStopsFollowingUntilTheNextRunStarts)
{
    engine.runStatusLine().setRunning(true);
    makeLog();
    fillFeed(60);
    ASSERT_GT(log->verticalScrollBar()->maximum(), 0);
    EXPECT_TRUE(log->isAtBottom());

    // The wheel moving away from the end.
    QWheelEvent up(QPointF(50, 50), log->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120),
                   Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // An angle delta of +120 is one notch upwards on an ordinary wheel. sendEvent delivers the
    // event before it returns, so the state can be read without a settle.
    QCoreApplication::sendEvent(log->viewport(), &up);
    EXPECT_FALSE(state.stickToBottom);
    const int kept = log->verticalScrollBar()->value();
    EXPECT_LT(kept, log->verticalScrollBar()->maximum());

    // Drops the scrolls of the set-up, so that the empty list below speaks only for the next three
    // changes, which would all scroll if following were on.
    takeScrolls();
    engine.activity().appendLiveFeed(FeedKind::tool, "ignored", {});
    LiveStateSeed(engine.live()).setTerminalLog(QStringLiteral("more output\n"));
    engine.runStatusLine().setRunning(false);
    settle();
    EXPECT_TRUE(takeScrolls().isEmpty());
    EXPECT_EQ(log->verticalScrollBar()->value(), kept);

    // This is a start only because the run was ended above.
    engine.runStatusLine().setRunning(true);
    settle();
    EXPECT_TRUE(state.stickToBottom);
    EXPECT_EQ(takeScrolls(), (QList<Scroll>{Scroll::atOnce}));
    EXPECT_TRUE(log->isAtBottom());

    // A new entry glides to the new end.
    fillFeed(5);
    EXPECT_EQ(takeScrolls(), (QList<Scroll>{Scroll::animated}));
    // settle waits for the sync and not for the glide, so reaching the end gets up to two seconds
    // of its own.
    EXPECT_TRUE(QTest::qWaitFor([&] { return log->isAtBottom(); }, 2000));
}

TEST_F(LiveActivityFeedLogTest, ADragOfTwelvePointsTakesOverAndTheOwnScrollingDoesNot)
{
    makeLog();
    fillFeed(40);
    QWidget* target = log->viewport();
    const QPoint start(100, 100);

    QTest::mousePress(target, Qt::LeftButton, {}, start);
    // Distance counts from the press and not from the last move: the second move adds a single
    // point, and it is the total of 12 that takes over.
    QTest::mouseMove(target, start + QPoint(0, 11));
    EXPECT_TRUE(state.stickToBottom) << "11 points is not a drag yet";
    QTest::mouseMove(target, start + QPoint(0, 12));
    EXPECT_FALSE(state.stickToBottom);
    QTest::mouseRelease(target, Qt::LeftButton, {}, start + QPoint(0, 12));

    // Our own scrolling never counts as the user's.
    state.stickToBottom = true;
    // setValue moves the bar without the actionTriggered signal that a user's action on the bar
    // sends. Both this jump and the one back to the end have to leave following on.
    log->verticalScrollBar()->setValue(0);
    log->scrollFeedToBottom(false);
    settle();
    EXPECT_TRUE(state.stickToBottom);
    EXPECT_TRUE(log->isAtBottom());
}

TEST_F(LiveActivityFeedLogTest, BannerRowsAndTerminalBlock)
{
    makeLog();
    EXPECT_TRUE(log->banner()->isVisible());
    EXPECT_FALSE(log->terminalBlock()->isVisible());
    EXPECT_EQ(log->bottomMarker()->objectName(), QStringLiteral("live-bottom"));

    // Terminal output alone replaces the banner.
    LiveStateSeed(engine.live()).setTerminalLog(QStringLiteral("$ make\n"));
    settle();
    EXPECT_FALSE(log->banner()->isVisible());
    EXPECT_TRUE(log->terminalBlock()->isVisible());
    EXPECT_EQ(log->terminalBlock()->toPlainText(), QStringLiteral("$ make\n"));
    LiveStateSeed(engine.live()).setTerminalLog(QString());
    settle();
    EXPECT_TRUE(log->banner()->isVisible());

    // One entry for each case: a progress that is shown, one at 1.0 that is not, a detail with
    // more lines than fit, and a thought. They are kept in variables because their ids are the way
    // to their rows.
    const LiveActivityFeedEntry half = feedEntry(FeedKind::worker, "Worker 1", {}, 0.5);
    const LiveActivityFeedEntry done = feedEntry(FeedKind::success, "Done", {}, 1.0);
    const LiveActivityFeedEntry chatty = feedEntry(FeedKind::tool, "Build", "one\ntwo\nthree\nfour");
    const LiveActivityFeedEntry thought = feedEntry(FeedKind::thought, "Why", "Because the file is missing");
    engine.activity().setLiveActivityFeed({half, done, chatty, thought});
    settle();
    EXPECT_FALSE(log->banner()->isVisible());
    EXPECT_EQ(log->rowIDs(), (QList<QUuid>{half.id, done.id, chatty.id, thought.id}));

    auto* bar = log->row(half.id)->findChild<QProgressBar*>(QStringLiteral("progress"));
    ASSERT_NE(bar, nullptr);
    // The bar counts in thousandths, so 0.5 gives 500.
    EXPECT_EQ(bar->value(), 500);
    EXPECT_LE(bar->maximumWidth(), 120);
    EXPECT_EQ(log->row(half.id)->findChild<QLabel*>(QStringLiteral("percent"))->text(), QStringLiteral("50%"));
    EXPECT_EQ(log->row(done.id)->findChild<QProgressBar*>(), nullptr);
    EXPECT_EQ(log->row(done.id)->findChild<QLabel*>(QStringLiteral("percent")), nullptr);

    auto* detail = log->row(chatty.id)->findChild<LineClampedLabel*>(QStringLiteral("detail"));
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->maxLines(), 3);
    EXPECT_EQ(detail->displayedLines(400).size(), 3);
    EXPECT_EQ(detail->displayedLines(400).first(), QStringLiteral("one"));

    // The time column has one width, so titles line up.
    QList<int> titleLefts;
    // mapTo gives the position within the row, so it does not matter where the row lies in the
    // feed. The thought at index 3 is collected but not compared.
    for (const QUuid& id : log->rowIDs()) {
        auto* title = log->row(id)->findChild<QLabel*>(QStringLiteral("title"));
        titleLefts.append(title->mapTo(log->row(id), QPoint()).x());
    }
    EXPECT_EQ(titleLefts.at(0), titleLefts.at(1));
    EXPECT_EQ(titleLefts.at(0), titleLefts.at(2));

    // A thought keeps its detail for the unfolded part, in proportional type.
    EXPECT_EQ(log->row(thought.id)->findChild<LineClampedLabel*>(QStringLiteral("detail")), nullptr);
    // The widget exists while folded and is only hidden; the click has to show this same one.
    QWidget* unfolded = log->thoughtDetail(thought.id);
    ASSERT_NE(unfolded, nullptr);
    EXPECT_FALSE(unfolded->isVisible());
    log->thoughtToggle(thought.id)->click();
    EXPECT_TRUE(unfolded->isVisible());
    EXPECT_FALSE(QFontInfo(unfolded->font()).fixedPitch());
    EXPECT_TRUE(state.expandedThoughtIDs.contains(thought.id));

    // New entries add rows; the rows already there, unfolded thought included, stay.
    QWidget* firstRow = log->row(half.id);
    engine.activity().appendLiveFeed(FeedKind::status, "later", {});
    settle();
    // The pointers are compared because a rebuilt row would show the same text and pass a check of
    // the text alone.
    EXPECT_EQ(log->row(half.id), firstRow);
    EXPECT_EQ(log->thoughtDetail(thought.id), unfolded);
    EXPECT_TRUE(unfolded->isVisible());
    EXPECT_EQ(log->rowIDs().size(), 5);

    // Dropped rows go; their unfolded state stays with the panel.
    engine.activity().setLiveActivityFeed(engine.live().liveActivityFeed().mid(4));
    settle();
    EXPECT_EQ(log->rowIDs().size(), 1);
    EXPECT_TRUE(state.expandedThoughtIDs.contains(thought.id));
}

// A command that prints far more than the engine keeps, in pieces large and small, with
// the console catching up between some of them: the terminal block never takes more than
// a pass's worth of text at once, and ends with the engine's log, lines in order, as tall
// as a block given that log at once.
TEST_F(LiveActivityFeedLogTest, TerminalBlockFollowsAFloodToTheEnginesLog)
{
    makeLog();
    LiveActivityFeedLogTerminalBlock* block = log->terminalBlock();
    // The count runs on over all pieces, so every line is unique and a lost, doubled or swapped
    // one shows up when the texts are compared.
    int line = 0;
    for (int piece = 0; piece < 300; ++piece) {
        QString chunk;
        // Pieces 3, 28, 53 and so on up to 278 have 600 lines, the others 1 to 40. A line is 6
        // digits, a space, 60 letters and a newline, 68 characters, so a large piece has 40,800.
        const int lines = piece % 25 == 3 ? 600 : 1 + piece % 40;
        for (int each = 0; each < lines; ++each)
            chunk += QStringLiteral("%1 %2\n").arg(line++, 6, 10, QLatin1Char('0')).arg(QString(60, u'A'));
        engine.terminalStream().appendTerminalStream(chunk);
        if (piece % 3 == 0) {
            settle();
            // The block may hold less than the log while it catches up, so only the end is
            // compared: what it shows has to be the log's latest text and not an older stretch.
            EXPECT_TRUE(engine.live().terminalLog().endsWith(block->toPlainText()));
        }
    }
    settle();
    const QString& final = engine.live().terminalLog();
    ASSERT_TRUE(processEventsUntil([&] { return block->showsWholeLog(); }));
    EXPECT_EQ(block->toPlainText(), final);

    LiveActivityFeedLogTerminalBlock fresh;
    // Both blocks need the same width, because the width decides where lines wrap and so how tall
    // the text is.
    fresh.resize(block->width(), 10);
    fresh.show();
    fresh.showLog(final);
    ASSERT_TRUE(processEventsUntil([&] { return fresh.showsWholeLog(); }));
    EXPECT_EQ(block->sizeHint().height(), fresh.sizeHint().height());
}

TEST_F(LiveActivityFeedLogTest, TerminalBlockAppendsOnlyTheNewTail)
{
    makeLog();
    QString text;
    for (int line = 0; line < 200; ++line) {
        text += QStringLiteral("line %1 of the build output\n").arg(line);
        LiveStateSeed(engine.live()).setTerminalLog(text);
    }
    settle();
    LiveActivityFeedLogTerminalBlock* block = log->terminalBlock();
    // Two hundred publishes before a single settle make one full reset. The count has to stay at 1
    // through the rest of the test, where text is added at the end and then cut from the front.
    EXPECT_EQ(block->fullResets(), 1);
    EXPECT_EQ(block->toPlainText(), text);
    // It is as tall as its lines: the console scrolls, not the block.
    EXPECT_GE(block->height(), 200 * block->fontMetrics().lineSpacing() - 1);
    EXPECT_EQ(block->verticalScrollBar()->value(), 0);

    // A long line that arrives in pieces grows the last block: the height is still what
    // the whole text laid out afresh at that width needs.
    text += QString(400, u'x');
    LiveStateSeed(engine.live()).setTerminalLog(text);
    text += QString(400, u'y') + QStringLiteral("\nend");
    LiveStateSeed(engine.live()).setTerminalLog(text);
    settle();
    EXPECT_EQ(block->fullResets(), 1);
    LiveActivityFeedLogTerminalBlock fresh;
    fresh.resize(block->width(), 10);
    fresh.show();
    fresh.showLog(text);
    settle();
    EXPECT_EQ(block->height(), fresh.height());

    // The engine's cut loses the first lines only: the rest keeps its layout.
    const QString cut = text.right(1000);
    LiveStateSeed(engine.live()).setTerminalLog(cut);
    settle();
    EXPECT_EQ(block->fullResets(), 1);
    EXPECT_EQ(block->toPlainText(), cut);
}

// The engine publishes a step's feed rows one signal at a time; the console catches up
// with a whole burst at once, in order, and holds to the feed's cap of 600 rows.
TEST_F(LiveActivityFeedLogTest, ABurstOfEntriesInOnePassShowsThemAllInOrder)
{
    engine.runStatusLine().setRunning(true);
    makeLog();
    fillFeed(3);
    takeScrolls();
    const QList<QUuid> before = log->rowIDs();
    // 3 + 605 entries make 608, and with 600 kept the first eight go: the three steps and burst 0
    // to 4. That leaves burst 5 first and burst 604 last.
    for (int index = 0; index < 605; ++index)
        engine.activity().appendLiveFeed(FeedKind::tool, QStringLiteral("burst %1").arg(index), {});
    EXPECT_EQ(log->rowIDs(), before) << "nothing is laid out before the event loop comes round";
    settle();

    QList<QUuid> published;
    for (const LiveActivityFeedEntry& entry : engine.live().liveActivityFeed())
        published.append(entry.id);
    ASSERT_EQ(published.size(), 600);
    EXPECT_EQ(log->rowIDs(), published);
    EXPECT_EQ(engine.live().liveActivityFeed().first().title, QStringLiteral("burst 5"));
    QWidget* newest = log->row(published.last());
    ASSERT_NE(newest, nullptr);
    EXPECT_EQ(newest->findChild<QLabel*>(QStringLiteral("title"))->text(), QStringLiteral("burst 604"));
    EXPECT_EQ(takeScrolls().size(), 1) << "one follow for the whole burst";
}

// A console kept hidden (its panel waits aside in the centre column) builds nothing for
// the run; shown again, it has every entry in order and the terminal output, and follows
// as it would have.
TEST_F(LiveActivityFeedLogTest, AHiddenLogCatchesUpWhenShown)
{
    engine.runStatusLine().setRunning(true);
    makeLog();
    fillFeed(3);
    const QList<QUuid> before = log->rowIDs();
    log->hide();
    // The user had scrolled away; a run that starts meanwhile follows again.
    state.stickToBottom = false;
    // Off and on again without a settle leaves isRunning as it was when the log was hidden.
    // Comparing only the states at hiding and at showing would find no start, yet following is
    // expected to be back on, so the start has to be noticed in between.
    engine.runStatusLine().setRunning(false);
    engine.runStatusLine().setRunning(true);
    for (int index = 0; index < 5; ++index)
        engine.activity().appendLiveFeed(FeedKind::tool, QStringLiteral("while hidden %1").arg(index), {});
    LiveStateSeed(engine.live()).setTerminalLog(QStringLiteral("$ make\n"));
    settle();
    EXPECT_EQ(log->rowIDs(), before);

    log->show();
    settle();
    QList<QUuid> published;
    for (const LiveActivityFeedEntry& entry : engine.live().liveActivityFeed())
        published.append(entry.id);
    EXPECT_EQ(log->rowIDs(), published);
    QWidget* newest = log->row(published.last());
    ASSERT_NE(newest, nullptr);
    EXPECT_EQ(newest->findChild<QLabel*>(QStringLiteral("title"))->text(), QStringLiteral("while hidden 4"));
    EXPECT_EQ(log->terminalBlock()->toPlainText(), QStringLiteral("$ make\n"));
    EXPECT_TRUE(state.stickToBottom);
    EXPECT_TRUE(processEventsUntil([&] { return log->isAtBottom(); }, std::chrono::seconds(2)));
}

namespace {

// A long run's feed builds rows only in and near view; following the run keeps the
// newest row built and on screen, and a new entry builds that one row.
TEST_F(LiveActivityFeedLogTest, ALongFeedBuildsOnlyTheRowsNearView)
{
    makeLog();
    fillFeed(400);
    const QList<QUuid> ids = log->rowIDs();
    ASSERT_EQ(ids.size(), 400);
    EXPECT_TRUE(log->isAtBottom());
    // rowIDs lists all 400 entries, while row returns null for one whose widget is not built.
    EXPECT_EQ(log->row(ids.first()), nullptr);
    QWidget* newest = log->row(ids.last());
    ASSERT_NE(newest, nullptr);
    const QPoint end = newest->mapTo(log->viewport(), QPoint(0, newest->height()));
    EXPECT_LE(end.y(), log->viewport()->height());
    EXPECT_GT(end.y(), 0);

    engine.activity().appendLiveFeedEntry(feedEntry(FeedKind::tool, QStringLiteral("Step 400")));
    settle();
    // ids is the list from before the append, so its last id now belongs to the row before the
    // newest. That row has to keep its widget.
    EXPECT_EQ(log->row(ids.last()), newest);
    EXPECT_NE(log->row(log->rowIDs().last()), nullptr);

    // Scrolled to the top by the user, the first rows are built again.
    log->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
    settle();
    EXPECT_NE(log->row(ids.first()), nullptr);
}

} // namespace
