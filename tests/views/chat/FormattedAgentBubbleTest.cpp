#include "services/workspace/WorkspaceStore.h"
#include "support/DeclaredTools.h"
#include "support/EventLoopWait.h"
#include "views/chat/CollapsibleCodeBlock.h"
#include "views/chat/CollapsibleLogBlock.h"
#include "views/chat/FormattedAgentBubble.h"
#include "views/common/SelectableTextView.h"
#include "views/workbench/CanvasChatChip.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>

namespace {

using Kind = FormattedAgentBubbleModel::Item::Kind;

QString lines(int count, int width = 10)
{
    QStringList result;
    for (int i = 0; i < count; ++i)
        result.append(QString(width, QChar(u'a' + i % 26)));
    return result.join(u'\n');
}

QString fenced(const QString& language, const QString& code)
{
    return "```" + language + "\n" + code + "\n```";
}

struct KindCase {
    const char* name;
    QString text;
    QList<Kind> kinds;
    QString title; // of the first item, for terminal logs
};

void PrintTo(const KindCase& c, std::ostream* os)
{
    *os << c.name;
}

class BubbleItems : public ::testing::TestWithParam<KindCase> {
protected:
    void SetUp() override { declareToolNames({"list_files", "read_file"}); }
};

TEST_P(BubbleItems, EachSegmentGetsItsView)
{
    const KindCase& c = GetParam();
    const auto items = FormattedAgentBubbleModel::itemsFor(c.text);
    QList<Kind> kinds;
    for (const auto& item : items)
        kinds.append(item.kind);
    EXPECT_EQ(kinds, c.kinds);
    if (!c.title.isEmpty()) {
        ASSERT_FALSE(items.isEmpty());
        EXPECT_EQ(FormattedAgentBubbleModel::terminalTitle(items.first().segment.content), c.title);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Messages, BubbleItems,
    ::testing::Values(
        KindCase{"OnlyToolJsonDrawsNothing", "{\"name\": \"list_files\", \"arguments\": {}}", {}, {}},
        KindCase{"ProseAroundToolCall",
                 "Checking.\n{\"name\": \"read_file\", \"arguments\": {\"path\": \"a\"}}\nDone.",
                 {Kind::prose}, {}},
        // 5 lines and 279 characters: still short.
        KindCase{"FiveLines279CharactersIsShort", fenced("swift", lines(5, 55)), {Kind::codeBlock}, {}},
        KindCase{"SixLinesIsLong", fenced("", lines(6, 3)), {Kind::canvasChip}, {}},
        KindCase{"OneLineOf280IsLong", fenced("", QString(280, u'x')), {Kind::canvasChip}, {}},
        // Characters as the user sees them: 279 emoji with a skin tone are 279, not 1116.
        KindCase{"CharactersAreGraphemes", fenced("", QString("👍🏽").repeated(279)), {Kind::codeBlock}, {}},
        KindCase{"FourLinesWithErrorAreTerminal",
                 "$ make\ncc main.c\nError: missing header\n[exit 2]",
                 {Kind::terminalLog}, "Terminal · command output"},
        KindCase{"ThreeLinesAreProse", "$ make\ncc main.c\nError: missing header", {Kind::prose}, {}},
        KindCase{"XcodebuildHeading",
                 "xcodebuild -scheme App\nCompileSwift\nLd App\n** BUILD SUCCEEDED **",
                 {Kind::terminalLog}, "Terminal · xcodebuild output"},
        KindCase{"ExitMarkerWithoutError", "one\ntwo\nthree\n[exit 1]", {Kind::terminalLog}, "Terminal output"},
        // "\r\n" ends no line: four such lines are one line.
        KindCase{"CarriageReturnLinesAreOneLine", "a\r\nb\r\nerror: c\r\nd", {Kind::prose}, {}},
        // Marks match as lower-cased text does: capitals count, but neither "ſ" (a long
        // s, which folds to "s") nor "İ" (which lowers to "i" and a dot) spells one.
        KindCase{"CapitalMarksCount", "one\ntwo\nthree\nXCODEBUILD done", {Kind::terminalLog},
                 "Terminal · xcodebuild output"},
        KindCase{"LongSIsNoS", "one\ntwo\nthree\ngenerating pli\u017fts", {Kind::prose}, {}},
        KindCase{"DottedCapitalIIsNoI", "one\ntwo\nthree\n[ex\u0130t 1]", {Kind::prose}, {}},
        KindCase{"KelvinSignIsNoMark", "one\ntwo\nthree\n\u212a error: x", {Kind::terminalLog},
                 "Terminal · command output"},
        // 280 characters in many more units, and one character of many units.
        KindCase{"GraphemesOfManyUnitsAreLong", fenced("", QString("👍🏽").repeated(280)), {Kind::canvasChip}, {}},
        KindCase{"OneCharacterOfManyUnitsIsShort", fenced("", "e" + QString(400, QChar(0x301))),
                 {Kind::codeBlock}, {}},
        KindCase{"ProseCodeChip",
                 "Here:\n" + fenced("py", "print(1)") + "\nand\n" + fenced("main.py", lines(8)),
                 {Kind::prose, Kind::codeBlock, Kind::prose, Kind::canvasChip}, {}}),
    [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

// Records the workspace's canvas writes in the order they are announced.
struct CanvasWrites {
    explicit CanvasWrites(WorkspaceStore& store)
    {
        QObject::connect(&store, &WorkspaceStore::canvasPathChanged, [this] { log.append("path"); });
        QObject::connect(&store, &WorkspaceStore::canvasContentChanged, [this] { log.append("content"); });
        QObject::connect(&store, &WorkspaceStore::canvasLanguageChanged, [this] { log.append("language"); });
        QObject::connect(&store, &WorkspaceStore::mainPanelChanged, [this] { log.append("panel"); });
    }
    QStringList log;
};

const QString kFirst = lines(7);
const QString kSecond = lines(9);
const QString kTwoLongBlocks =
    "First:\n" + fenced("Sources/App.swift", kFirst) + "\nSecond:\n" + fenced("", kSecond);

TEST(FormattedAgentBubbleModel, RoutesOnceAndWritesTheCanvasInOrder)
{
    WorkspaceStore workspace;
    CanvasWrites writes(workspace);
    FormattedAgentBubbleModel model(&workspace);
    model.setText(kTwoLongBlocks);
    ASSERT_EQ(model.items().size(), 4);

    model.routeCanvasOnce(model.items()[1].segment);
    model.routeCanvasOnce(model.items()[3].segment);
    EXPECT_EQ(writes.log, QStringList({"path", "content", "language", "panel"}));
    EXPECT_EQ(workspace.canvasPath(), QString("Sources/App.swift"));
    EXPECT_EQ(workspace.canvasContent(), kFirst);
    EXPECT_EQ(workspace.canvasLanguage(), "Sources/App.swift");
    EXPECT_EQ(workspace.mainPanel(), MainPanel::canvas);

    // New text (a re-render) keeps the routing done.
    model.setText(kTwoLongBlocks);
    model.routeCanvasOnce(model.items()[1].segment);
    EXPECT_EQ(writes.log.size(), 4);

    // The open action always routes; without a language there is no path.
    model.routeToCanvas(model.items()[3].segment);
    EXPECT_EQ(workspace.canvasPath(), std::nullopt);
    EXPECT_EQ(workspace.canvasContent(), kSecond);
    EXPECT_EQ(workspace.canvasLanguage(), "Plain Text");
}

void settleBubble()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// A bubble made for a text it already has (a row scrolled into view, a chat opened
// again) offers the canvas nothing: the chips open it only through their buttons.
TEST(FormattedAgentBubble, ShowingAMadeBubbleRoutesNothing)
{
    WorkspaceStore workspace;
    workspace.setMainPanel(MainPanel::terminal);
    CanvasWrites writes(workspace);
    FormattedAgentBubble bubble(&workspace, kTwoLongBlocks);
    bubble.resize(600, 400);
    bubble.show();
    settleBubble();

    const auto chips = bubble.findChildren<CanvasChatChip*>();
    ASSERT_EQ(chips.size(), 2);
    EXPECT_EQ(chips[0]->titleText(), "App.swift");
    EXPECT_EQ(chips[1]->titleText(), "Code block");
    EXPECT_TRUE(writes.log.isEmpty());
    EXPECT_FALSE(bubble.model().routedCanvas());

    // Hidden and shown again: the chips appear again, nothing routes.
    bubble.hide();
    bubble.show();
    settleBubble();
    EXPECT_TRUE(writes.log.isEmpty());
    EXPECT_EQ(workspace.mainPanel(), MainPanel::terminal);

    // Each block opens through its chip's button, every time it is used.
    chips[1]->openButton()->click();
    EXPECT_EQ(workspace.canvasContent(), kSecond);
    chips[1]->openButton()->click();
    EXPECT_EQ(writes.log.size(), 8);

    // A new bubble for the same text (the row made anew) routes nothing either.
    workspace.setMainPanel(MainPanel::browser);
    writes.log.clear();
    FormattedAgentBubble again(&workspace, kTwoLongBlocks);
    again.show();
    settleBubble();
    EXPECT_TRUE(writes.log.isEmpty());
    EXPECT_EQ(workspace.mainPanel(), MainPanel::browser);
}

TEST(FormattedAgentBubble, StreamedTextRoutesTheFirstLongBlockWhenItArrives)
{
    WorkspaceStore workspace;
    FormattedAgentBubble bubble(&workspace, "Working on it");
    bubble.show();
    settleBubble();
    EXPECT_FALSE(bubble.model().routedCanvas());

    bubble.setText("Working on it\n" + fenced("main.cpp", kFirst));
    settleBubble();
    EXPECT_TRUE(bubble.model().routedCanvas());
    EXPECT_EQ(workspace.canvasPath(), QString("main.cpp"));
}

TEST(FormattedAgentBubble, ToolJsonOnlyDrawsNothing)
{
    declareToolNames({"list_files", "read_file"});
    WorkspaceStore workspace;
    FormattedAgentBubble bubble(&workspace, "{\"name\": \"list_files\", \"arguments\": {}}\n");
    bubble.show();
    settleBubble();
    EXPECT_TRUE(bubble.model().isEmpty());
    EXPECT_TRUE(bubble.findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty());
    EXPECT_EQ(bubble.sizeHint().height(), 0);
}

TEST(FormattedAgentBubble, ProseIsShownAsTypedAndOutputFolded)
{
    const QString prose = "**Bold** stays, # so does this, and [a](b) too.";
    const QString output = "$ swift build\nCompiling\nerror: no such module\n[exit 1]";
    WorkspaceStore workspace;
    FormattedAgentBubble bubble(&workspace, prose + "\n```swift\nlet x = 1\n```\n" + output);
    bubble.show();
    settleBubble();

    const auto texts = bubble.findChildren<SelectableTextView*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts[0]->content(), prose);

    const auto code = bubble.findChildren<CollapsibleCodeBlock*>();
    ASSERT_EQ(code.size(), 1);
    EXPECT_FALSE(code[0]->isExpanded());
    EXPECT_EQ(code[0]->language(), "swift");

    const auto logs = bubble.findChildren<CollapsibleLogBlock*>();
    ASSERT_EQ(logs.size(), 1);
    EXPECT_FALSE(logs[0]->isExpanded());
    EXPECT_EQ(logs[0]->title(), "Terminal · command output");
    EXPECT_EQ(logs[0]->icon(), "terminal");
    EXPECT_FALSE(bubble.model().routedCanvas());

    // The same text again keeps the views as the user left them.
    code[0]->toggle();
    bubble.setText(bubble.model().text());
    settleBubble();
    EXPECT_EQ(bubble.findChildren<CollapsibleCodeBlock*>(), code);
    EXPECT_TRUE(code[0]->isExpanded());
}

// What the bubble shows, in order: each view's kind and text.
QStringList shownViews(const FormattedAgentBubble& bubble)
{
    QStringList shown;
    for (int i = 0; i < bubble.layout()->count(); ++i) {
        const QWidget* view = bubble.layout()->itemAt(i)->widget();
        if (const auto* prose = qobject_cast<const SelectableTextView*>(view))
            shown.append("prose: " + prose->content());
        else if (const auto* code = qobject_cast<const CollapsibleCodeBlock*>(view))
            shown.append("code " + code->language() + ": " + code->content());
        else
            shown.append(QStringLiteral("other"));
    }
    return shown;
}

QStringList expectedViews(const FormattedAgentBubbleModel& model)
{
    QStringList expected;
    for (const FormattedAgentBubbleModel::Item& item : model.items()) {
        if (item.kind == Kind::prose)
            expected.append("prose: " + item.segment.content);
        else if (item.kind == Kind::codeBlock)
            expected.append("code " + item.segment.language + ": " + item.segment.content);
        else
            expected.append(QStringLiteral("other"));
    }
    return expected;
}

QString longReply(int sections, const QString& word)
{
    QString reply;
    for (int section = 1; section <= sections; ++section)
        reply += QStringLiteral("## %1 %2\n\nProse of part %2.\n\n```python\ndef part_%2():\n    return %2\n```\n\n")
                     .arg(word)
                     .arg(section);
    return reply;
}

// A reply of hundreds of segments gets its views over several turns; in the end every
// segment is shown in order, and a new text meanwhile leaves nothing of the old one.
TEST(FormattedAgentBubble, LongReplyShowsEveryTextAndCodeBlockInOrder)
{
    WorkspaceStore workspace;
    FormattedAgentBubble bubble(&workspace, longReply(40, "old"));
    bubble.resize(600, 400);
    bubble.show();
    ASSERT_EQ(bubble.model().items().size(), 80);
    EXPECT_FALSE(bubble.hasAllViews());

    const QString text = longReply(60, "new");
    bubble.setText(text);
    ASSERT_TRUE(processEventsUntil([&] { return bubble.hasAllViews(); }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(bubble.model().items().size(), 120);
    const QStringList shown = shownViews(bubble);
    EXPECT_EQ(shown, expectedViews(bubble.model()));
    EXPECT_FALSE(shown.join(u'\n').contains("old"));
    EXPECT_EQ(bubble.findChildren<CollapsibleCodeBlock*>().size(), 60);
    EXPECT_EQ(bubble.findChildren<SelectableTextView*>(Qt::FindDirectChildrenOnly).size(), 60);

}

// Replies the bubble once took seconds or minutes to cut on the UI thread. The bound is
// far above a linear pass in a debug build and far below a quadratic one.
TEST(FormattedAgentBubbleModel, AdversarialRepliesFinish)
{
    const qsizetype size = 1024 * 1024;
    QString unclosed = QString("Some prose, line after line.\n").repeated(size / 29);
    for (int i = 0; i < 101; ++i)
        unclosed[i * (unclosed.size() / 101)] = u'{';
    const struct {
        const char* label;
        QString text;
        Kind first;
    } cases[]{
        {"101 unclosed braces", unclosed, Kind::prose},
        {"fences with carriage returns", QString("```x\r\n").repeated(size / 6), Kind::codeBlock},
        {"all braces", QString(size, u'{'), Kind::prose},
    };
    for (const auto& c : cases) {
        QElapsedTimer timer;
        timer.start();
        const auto items = FormattedAgentBubbleModel::itemsFor(c.text);
        EXPECT_LT(timer.elapsed(), 30000) << c.label;
        ASSERT_FALSE(items.isEmpty()) << c.label;
        EXPECT_EQ(items.first().kind, c.first) << c.label;
    }
}

} // namespace
