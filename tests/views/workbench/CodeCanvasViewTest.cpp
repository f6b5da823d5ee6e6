/*
 * Drives a code view with typed keys, a stepped clock and a scripted model server, then checks
 * what the view shows and how often the model is asked. The fixture enters the server's port as
 * the local model port. A typing test then follows a fixed order: build the view, script the
 * reply, type, advance the clock past the pause, and run the event loop until the ghost label
 * changes. The clock only decides when a request is due; the reply travels through the event loop,
 * so tests wait for it instead of expecting it at once.
 */
#include "views/workbench/CodeCanvasView.h"

#include "support/ClosedModelRoutes.h"
#include "support/EventLoopWait.h"
#include "support/ScriptedModelServer.h"
#include "support/TestClock.h"
#include "support/TestHome.h"

#include "platform/UserDefaults.h"
#include "services/ai/AIEndpoints.h"
#include "services/codetools/TabAutocompleteService.h"
#include "services/foundation/StudioPreferences.h"
#include "views/workbench/CodeGutterView.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolButton>

namespace {

using namespace std::chrono_literals;

// A code view with its own completion service, whose fast model is a scripted server.
class CodeCanvasViewTest : public TestHomeFixture {
protected:
    void SetUp() override
    {
        TestHomeFixture::SetUp();
        // Members are built before SetUp runs, so the scripted server already has its port here.
        // It goes into the standard defaults, not the `defaults` member, and before the preset
        // endpoints are installed.
        closeModelRoutes();
        UserDefaults::standard().setInteger(QLatin1String(AIClient::EndpointKeys::lanOllamaPort), model.http().port());
        AIClient::installPresetEndpoints();
    }

    // The view is shown at once because a child's isVisible() stays false until its parents are
    // shown, and the ghost checks depend on it. The view borrows the fixture's completion service,
    // which outlives it.
    std::unique_ptr<CodeCanvasView> makeView(const QString& text, bool readOnly)
    {
        CodeCanvasView::Options options;
        options.text = text;
        options.language = SyntaxLanguage::swift;
        options.readOnly = readOnly;
        options.filePath = QStringLiteral("/p/Sources/Main.swift");
        auto view = std::make_unique<CodeCanvasView>(options);
        view->setCompletionService(&completion);
        view->resize(600, 400);
        view->show();
        return view;
    }

    // Needs an editable view, since editor() is null in a read-only one. The cursor goes to the
    // end first, so the keys always extend the last line.
    void type(CodeCanvasView& view, const QString& keys)
    {
        view.editor()->moveCursor(QTextCursor::End);
        QTest::keyClicks(view.editor(), keys);
    }

    // Counts what has reached the server, so a request that is due by the clock shows up only
    // after the event loop has run.
    qsizetype requests() const { return model.conversations().size(); }

    // The label's own y plus its top margin: where the ghost's text starts, not where its box
    // starts.
    static int ghostTop(const CodeCanvasView& view)
    {
        return view.ghostLabel()->y() + view.ghostLabel()->contentsMargins().top();
    }
    static int lastLineTop(const CodeCanvasView& view)
    {
        // cursorRect() is relative to the viewport, so the viewport's y inside the editor is
        // added. The cursor made from the block stands at the block's start.
        QPlainTextEdit* editor = view.editor();
        return editor->viewport()->y() + editor->cursorRect(QTextCursor(editor->document()->lastBlock())).top();
    }

    // Declared first, so the test clock is in force before the server and the service are built
    // and is given up after they are gone. Below it, each member comes before the one built from
    // it.
    TestClock::Scope clock;
    ScriptedModelServer model{QStringLiteral("127.0.0.1"), QStringLiteral("qwen3:14b")};
    UserDefaults defaults{testHome.path(QStringLiteral("canvas-defaults.json"))};
    StudioPreferences prefs{defaults};
    TabAutocompleteService completion{prefs};
};

TEST_F(CodeCanvasViewTest, TypingInBurstsAsksOncePerPauseAndShowsTheGhost)
{
    auto view = makeView(QStringLiteral("import Foo\n"), false);
    model.alwaysText(QStringLiteral("= 42"));
    EXPECT_FALSE(view->ghostLabel()->isVisible());

    // Bursts fall at 0, 200 and 400 ms and the loop ends at 600 ms. The next 399 ms make it 599 ms
    // since the last burst, and 1 ms more completes the 600 ms pause. Had the pause not restarted
    // with each burst, a request would have gone out by now.
    for (const char* keys : {"le", "t", " x"}) {
        type(*view, QString::fromLatin1(keys));
        clock.clock().advance(200ms);
    }
    clock.clock().advance(399ms);
    QCoreApplication::processEvents();
    EXPECT_EQ(requests(), 0);
    EXPECT_EQ(view->text(), QStringLiteral("import Foo\nlet x"));

    clock.clock().advance(1ms);
    ASSERT_TRUE(processEventsUntil([&] { return view->ghostLabel()->isVisible(); }));
    ASSERT_EQ(requests(), 1);
    // Message [1] is the second of the conversation. Of the path only the file name is sent, and
    // the unfinished line appears twice: as the last context line and as the text to complete.
    EXPECT_TRUE(model.conversations().first()[1].value("content").endsWith("File: Main.swift\nContext (last lines):\n"
                                                                           "import Foo\nlet x\n"
                                                                           "Current line so far: let x\nCompletion:"));
    // The ghost repeats the typed line before the suggestion, joined as they are: "let x" and "=
    // 42" give "let x= 42", with no space added.
    EXPECT_EQ(view->ghostLabel()->text(), QStringLiteral("let x= 42"));
    // Over the line it completes.
    EXPECT_EQ(ghostTop(*view), lastLineTop(*view));

    // A second pause asks again; the first request never repeats.
    type(*view, QStringLiteral(" "));
    clock.clock().advance(600ms);
    ASSERT_TRUE(processEventsUntil([&] { return requests() == 2; }));
}

TEST_F(CodeCanvasViewTest, TheGhostFollowsItsLineThroughANewViewAndScrolling)
{
    // 59 lines, each ended by a newline, so the typed text lands on an empty 60th line, far below
    // what a view 400 pixels high can show at once.
    QString text;
    for (int line = 1; line < 60; ++line)
        text += QStringLiteral("let value%1 = %1\n").arg(line);
    auto first = makeView(text, false);
    model.alwaysText(QStringLiteral("= 60"));
    type(*first, QStringLiteral("let last "));
    clock.clock().advance(600ms);
    ASSERT_TRUE(processEventsUntil([&] { return first->ghostLabel()->isVisible(); }));
    const QString typed = first->text();
    first.reset();

    // The panel shown again: a new view of the same text, the suggestion still held.
    auto view = makeView(typed, false);
    view->editor()->moveCursor(QTextCursor::End);
    view->editor()->ensureCursorVisible();
    // Nothing is typed here and the clock stands still, so this ghost can only come from the
    // suggestion that the service kept when the first view was destroyed.
    ASSERT_TRUE(processEventsUntil([&] { return view->ghostLabel()->isVisible(); }));
    EXPECT_EQ(ghostTop(*view), lastLineTop(*view));
    // Rules out a match at the top of the view: the last line has to sit in the lower half.
    EXPECT_GT(ghostTop(*view), view->height() / 2);

    // Scrolled away the line and the ghost leave the view; scrolled back both return.
    view->editor()->verticalScrollBar()->setValue(0);
    ASSERT_TRUE(processEventsUntil([&] { return !view->ghostLabel()->isVisible(); }));
    view->editor()->verticalScrollBar()->setValue(view->editor()->verticalScrollBar()->maximum());
    ASSERT_TRUE(processEventsUntil([&] { return view->ghostLabel()->isVisible(); }));
    EXPECT_EQ(ghostTop(*view), lastLineTop(*view));
}

TEST_F(CodeCanvasViewTest, AFailingModelClearsTheGhost)
{
    auto view = makeView(QString(), false);
    model.replyText(QStringLiteral("(1)"));
    type(*view, QStringLiteral("print"));
    clock.clock().advance(600ms);
    ASSERT_TRUE(processEventsUntil([&] { return view->ghostLabel()->isVisible(); }));

    model.http().setReply("POST", "/api/chat", FakeHttpServer::json("{\"error\":\"down\"}", 500));
    type(*view, QStringLiteral("l"));
    clock.clock().advance(600ms);
    // The old suggestion continued "print", not "printl". Both the label and the service are
    // checked, because a suggestion left in the service would come back with the next view.
    ASSERT_TRUE(processEventsUntil([&] { return !view->ghostLabel()->isVisible(); }));
    EXPECT_TRUE(completion.ghostSuggestion().isEmpty());
}

TEST_F(CodeCanvasViewTest, ReadOnlyListingAsksNothingSelectsAndNeverWraps)
{
    // 400 characters in one string are far wider than the 600 pixel view, so the line would wrap
    // if wrapping were on.
    const QString text = QStringLiteral("let a = \"") + QString(400, u'x') + QStringLiteral("\"\nlet b = 2");
    auto view = makeView(text, true);
    ASSERT_EQ(view->editor(), nullptr);
    QPlainTextEdit* listing = view->listing();
    ASSERT_NE(listing, nullptr);
    EXPECT_TRUE(listing->isReadOnly());
    EXPECT_TRUE(listing->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_EQ(listing->lineWrapMode(), QPlainTextEdit::NoWrap);

    QTest::keyClicks(listing, QStringLiteral("zz"));
    // Well past the 600 ms pause after which an editable view would have asked.
    clock.clock().advance(2s);
    QCoreApplication::processEvents();
    EXPECT_EQ(listing->toPlainText(), text);
    EXPECT_EQ(requests(), 0);
    // A read-only view has no ghost label at all, not merely a hidden one.
    EXPECT_EQ(view->ghostLabel(), nullptr);

    // Coloured per line: "let" purple, the string orange.
    const QTextBlock first = listing->document()->firstBlock();
    // The layout's formats are display ranges laid over the text. The first covers characters 0 to
    // 2, the word "let".
    const QList<QTextLayout::FormatRange> formats = first.layout()->formats();
    ASSERT_FALSE(formats.isEmpty());
    EXPECT_EQ(formats.first().start, 0);
    EXPECT_EQ(formats.first().length, 3);
    EXPECT_EQ(view->gutter()->lineCount(), 2);
}

TEST_F(CodeCanvasViewTest, LastLineIsTheCompletionPrefix)
{
    // The prefix is what follows the last newline, so text ending in a newline has none.
    EXPECT_EQ(CodeCanvasView::currentLinePrefix(QStringLiteral("a\nb")), QStringLiteral("b"));
    EXPECT_EQ(CodeCanvasView::currentLinePrefix(QStringLiteral("a\n")), QString());
    EXPECT_EQ(CodeCanvasView::currentLinePrefix(QString()), QString());
}

TEST_F(CodeCanvasViewTest, CopyPutsTheUntrimmedTextAndShowsCopiedFor1500ms)
{
    auto view = makeView(QStringLiteral("\n  let a = 1\n\n"), true);
    // Three newlines make four lines: the blank first and last lines are counted, not trimmed.
    EXPECT_EQ(view->gutter()->lineCount(), 4);
    view->copyButton()->click();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("\n  let a = 1\n\n"));
    EXPECT_EQ(view->copyButton()->text(), QStringLiteral("Copied"));
    EXPECT_EQ(view->copyButton()->toolTip(), QStringLiteral("Copy all code to clipboard"));

    // The second click comes 1000 ms after the first and does not extend the time: 1000 + 499 ms
    // still shows "Copied", and 1500 ms after the first click the label is back.
    clock.clock().advance(1000ms);
    view->copyButton()->click();
    clock.clock().advance(499ms);
    EXPECT_TRUE(view->showsCopied());
    clock.clock().advance(1ms);
    EXPECT_EQ(view->copyButton()->text(), QStringLiteral("Copy"));

    // Nothing but white space: nothing to copy.
    for (const char* blank : {"", " \n\t\n"}) {
        view->setText(QString::fromLatin1(blank));
        EXPECT_FALSE(view->copyButton()->isEnabled()) << blank;
    }
    view->setText(QStringLiteral("x"));
    EXPECT_TRUE(view->copyButton()->isEnabled());
}

TEST_F(CodeCanvasViewTest, TwentyThousandLinesOpenWhole)
{
    QStringList lines;
    // Each line holds a keyword, a string and a comment with a keyword inside, so every line gives
    // the colouring work. Joined without a final newline, they make exactly 20000 blocks, the last
    // numbered 19999.
    for (int i = 0; i < 20000; ++i)
        lines << QStringLiteral("let value%1 = \"line %1\" // if").arg(i);
    auto view = makeView(lines.join(u'\n'), true);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->listing()->blockCount(), 20000);
    EXPECT_EQ(view->gutter()->lineCount(), 20000);
    view->listing()->moveCursor(QTextCursor::End);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->listing()->textCursor().blockNumber(), 19999);
}

} // namespace
