/*
 * Drives the multi-line chat field with key, clipboard and drag events and records its three
 * signals. Submits and file lists are delivered after the current event, so the tests run the
 * event loop before expecting them, while extracted paths are reported at once. Files are created
 * in a test home because the field treats existing and missing paths differently. Text set by the
 * host is the exception that never goes through path extraction.
 */
#include "views/chat/ChatMultilineInput.h"

#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>

namespace {

// Runs several passes because handling one event can post another, and a single pass might stop
// before a deferred signal has arrived.
void settleInput()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

class ChatMultilineInputTest : public TestHomeFixture {
protected:
    // Shows and focuses the field, then drains the resulting events so that they do not mix with
    // those a test sends.
    void SetUp() override
    {
        input.show();
        input.setFocus();
        settleInput();
    }

    // Writes a small file and returns its path. The file has to be on disk, since a path that
    // names nothing is left as text.
    QString existing(const QString& name)
    {
        const QString path = testHome.path("files/" + name);
        EXPECT_TRUE(writeTestFile(path, "x"));
        return path;
    }

    void paste(QMimeData* mime)
    {
        // The clipboard takes ownership of the mime data, so callers pass a heap object and must
        // not delete it.
        QApplication::clipboard()->setMimeData(mime);
        input.paste();
    }

    // Drags `mime` over the field and drops it; whether the drag was accepted for copying
    // and whether the drop was performed.
    std::pair<bool, bool> dragAndDrop(const QMimeData& mime)
    {
        const QPoint at(5, 5);
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        // In a scroll area drag events arrive at the viewport, not at the outer widget, so both
        // events are sent there.
        QApplication::sendEvent(input.viewport(), &enter);
        // The source offers copy and move, so a result of copy means that the field made that
        // choice.
        const bool copy = enter.isAccepted() && enter.dropAction() == Qt::CopyAction;
        QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(input.viewport(), &drop);
        return {copy, drop.isAccepted()};
    }

    // The field comes before the spies because members are initialized in declaration order and
    // each spy connects to the field as it is built.
    ChatMultilineInput input;
    QSignalSpy submits{&input, &ChatMultilineInput::submitRequested};
    QSignalSpy files{&input, &ChatMultilineInput::filesDropped};
    QSignalSpy paths{&input, &ChatMultilineInput::pathsExtracted};
};

TEST_F(ChatMultilineInputTest, ReturnSendsWhileShiftReturnAndKeypadEnterBreakTheLine)
{
    QTest::keyClick(&input, Qt::Key_Return); // an empty field sends too
    EXPECT_EQ(submits.count(), 0);           // not inside the key event
    settleInput();
    EXPECT_EQ(submits.count(), 1);

    QTest::keyClicks(&input, "one");
    QTest::keyClick(&input, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(&input, "two");
    QTest::keyClick(&input, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClicks(&input, "three");
    settleInput();
    EXPECT_EQ(input.text(), "one\ntwo\nthree");
    EXPECT_EQ(submits.count(), 1);

    // Alt+Return sends like plain Return; of the modified keys tried here, only Shift+Return and
    // the keypad Enter break the line.
    QTest::keyClick(&input, Qt::Key_Return, Qt::AltModifier);
    settleInput();
    EXPECT_EQ(submits.count(), 2);
    EXPECT_EQ(input.text(), "one\ntwo\nthree"); // sending leaves the text to the host
}

TEST_F(ChatMultilineInputTest, TypedPathsLeaveTheTextOnlyWhenSent)
{
    const QString file = existing("main.swift");
    // A lone slash and a lone tilde can be read as folders, yet both must survive as text. Of the
    // four lines typed here only the third, the real file, is taken out on sending.
    QTest::keyClicks(&input, "/");
    QTest::keyClick(&input, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(&input, "~");
    QTest::keyClick(&input, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(&input, file);
    QTest::keyClick(&input, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(&input, "fix it");
    settleInput();
    // The file's line is complete and the events have run, but typing alone must not extract
    // anything.
    EXPECT_EQ(paths.count(), 0);
    EXPECT_EQ(input.text(), "/\n~\n" + file + "\nfix it");

    QTest::keyClick(&input, Qt::Key_Return);
    ASSERT_EQ(paths.count(), 1); // at once, before the send arrives
    EXPECT_EQ(submits.count(), 0);
    // The first argument is the remaining text and the second the list of files. The path's line
    // break goes with it, so no blank line is left between "~" and "fix it".
    EXPECT_EQ(paths.at(0).at(0).toString(), "/\n~\nfix it");
    EXPECT_EQ(paths.at(0).at(1).value<QList<QUrl>>(), QList<QUrl>{QUrl::fromLocalFile(file)});
    EXPECT_EQ(input.text(), "/\n~\nfix it");
    settleInput();
    EXPECT_EQ(submits.count(), 1);
}

TEST_F(ChatMultilineInputTest, PastedFilesBecomeAttachmentsAndInsertNoText)
{
    const QString a = existing("a.png");
    const QString b = existing("b.txt");
    auto* mime = new QMimeData;
    // The deleted file sits between two existing ones, so the expected result shows both that it
    // is dropped and that the others keep their order.
    mime->setUrls({QUrl::fromLocalFile(a), QUrl::fromLocalFile(testHome.path("files/deleted.txt")),
                   QUrl::fromLocalFile(b)});
    // The clipboard carries text as well, and it must be ignored as soon as at least one file
    // exists.
    mime->setText(a + "\n" + b);
    paste(mime);
    EXPECT_EQ(files.count(), 0);
    settleInput();
    ASSERT_EQ(files.count(), 1);
    EXPECT_EQ(files.at(0).at(0).value<QList<QUrl>>(), (QList<QUrl>{QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)}));
    EXPECT_EQ(input.text(), "");

    // Only deleted files: their text is pasted as usual.
    auto* gone = new QMimeData;
    gone->setUrls({QUrl::fromLocalFile(testHome.path("files/deleted.txt"))});
    gone->setText("the old name");
    paste(gone);
    settleInput();
    EXPECT_EQ(files.count(), 1);
    EXPECT_EQ(input.text(), "the old name");
}

TEST_F(ChatMultilineInputTest, PastedTextGivesUpItsPathLines)
{
    const QString dir = testHome.path("files");
    existing("x.txt");
    input.setText("look at\n");
    // The paste goes in at the caret, so it is moved behind the existing text first.
    input.moveCursor(QTextCursor::End);
    auto* mime = new QMimeData;
    // Of the three pasted lines the first names an existing folder and is extracted, "please" is
    // plain text, and the third names a missing file and therefore stays.
    mime->setText(dir + "\nplease\n" + testHome.path("missing.txt"));
    paste(mime);
    ASSERT_EQ(paths.count(), 1);
    EXPECT_EQ(paths.at(0).at(1).value<QList<QUrl>>(), QList<QUrl>{QUrl::fromLocalFile(dir)});
    EXPECT_EQ(input.text(), "look at\nplease\n" + testHome.path("missing.txt"));
}

TEST_F(ChatMultilineInputTest, DroppedFilesAreHandedOverAndDeletedOnesRefused)
{
    const QString a = existing("drop.md");
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(a)});
    EXPECT_EQ(dragAndDrop(mime), std::make_pair(true, true));
    settleInput();
    ASSERT_EQ(files.count(), 1);
    EXPECT_EQ(files.at(0).at(0).value<QList<QUrl>>(), QList<QUrl>{QUrl::fromLocalFile(a)});

    QMimeData deleted;
    deleted.setUrls({QUrl::fromLocalFile(testHome.path("files/deleted.md"))});
    deleted.setText("deleted.md");
    // The drag is accepted although the file is gone; only the drop is refused. Unlike a paste, a
    // refused drop does not fall back to inserting the text.
    EXPECT_EQ(dragAndDrop(deleted), std::make_pair(true, false));
    settleInput();
    EXPECT_EQ(files.count(), 1);
    EXPECT_EQ(input.text(), "");
}

TEST_F(ChatMultilineInputTest, HostTextReplacesWithoutPathExtraction)
{
    const QString file = existing("keep.txt");
    input.setText("hello " + file);
    input.setText(file);
    EXPECT_EQ(input.text(), file);
    // The whole text is the path of an existing file, which would be extracted from a paste or on
    // sending, but setText leaves it alone.
    EXPECT_EQ(paths.count(), 0);

    QTextCursor cursor = input.textCursor();
    cursor.setPosition(2);
    input.setTextCursor(cursor);
    input.setText(file); // the same text: the caret stays
    EXPECT_EQ(input.textCursor().position(), 2);
    input.setText("");
    EXPECT_EQ(input.text(), "");

    input.setPlaceholder("Ask anything");
    EXPECT_EQ(input.placeholderText(), "Ask anything");
}

} // namespace
