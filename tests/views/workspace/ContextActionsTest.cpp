/*
 * Runs the file actions of a context menu against real files in a test home and against the real
 * Qt clipboard. Each file test lays out its files, calls an action with absolute paths, then
 * checks both what the action returned and what is left on disk. Paste takes its source from the
 * clipboard, so whatever filled the clipboard last decides what the next paste does. The prompt
 * test swaps the installed dialogs for a scripted set and puts the earlier ones back at its end.
 */
#include "views/workspace/DuziveContextActions.h"

#include "platform/Dialogs.h"
#include "support/AnsweringDialogs.h"
#include "support/TestHome.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QProcess>
#include <QUrl>

namespace {

namespace Actions = DuziveContextActions;

// Gives an empty array when the file cannot be opened, so a missing file and an empty one look
// alike. The tests compare with non-empty text, which tells a lost file from a kept one.
QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Hidden and system entries are listed too, so a temporary item with a leading dot would also
// break a comparison. Sorting by name gives the lists a fixed order.
QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

void putUrlsOnClipboard(const QList<QUrl>& urls)
{
    // The clipboard takes ownership in setMimeData, so nothing here deletes the object.
    auto* data = new QMimeData;
    data->setUrls(urls);
    QGuiApplication::clipboard()->setMimeData(data);
}

// Answers the rename prompt with a scripted text and remembers how it was asked.
class RenamePromptDialogs final : public AnsweringDialogs {
public:
    // An empty optional stands for a cancelled prompt, which is also the state before a test sets
    // an answer.
    std::optional<QString> answer;
    QStringList asked; // title, message, default value, button
    // Grows by two entries per alert, title then message, whereas asked is replaced by each prompt
    // and holds just the latest.
    QStringList alerts;

    void alert(const QString& title, const QString& message) override { alerts << title << message; }
    bool question(const QString&, const QString&, const QString&, const QString&) override { return false; }
    std::optional<QString> openFolder(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> openFile(const QString&, const QString&, const QStringList&) override { return {}; }
    std::optional<QString> labelledTextInput(const QString& title, const QString& message,
                                             const QString& defaultValue, const QString& acceptLabel) override
    {
        asked = {title, message, defaultValue, acceptLabel};
        return answer;
    }
};

class ContextActionsTest : public TestHomeFixture {
protected:
    QString file(const QString& relative, const QByteArray& bytes)
    {
        const QString path = testHome.path(relative);
        // EXPECT and not ASSERT, because a gtest ASSERT returns without a value and this method
        // has to return the path.
        EXPECT_TRUE(writeTestFile(path, bytes));
        return path;
    }
};

} // namespace

TEST_F(ContextActionsTest, CopyThenPasteIntoAFolderThroughTheRealClipboard)
{
    const QString source = file("a/notes.txt", "notes");
    const QString folder = testHome.path("b");
    QDir().mkpath(folder);

    Actions::copyFile(source);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->urls(), QList<QUrl>{QUrl::fromLocalFile(source)});

    EXPECT_EQ(Actions::pasteFile(folder), "\u2705 Pasted notes.txt");
    EXPECT_EQ(contentsOf(folder + "/notes.txt"), "notes");
    // The source must survive, since paste copies and does not move.
    EXPECT_EQ(contentsOf(source), "notes");
    // Nothing of the work in progress is left beside it.
    EXPECT_EQ(entriesOf(folder), QStringList{"notes.txt"});
}

TEST_F(ContextActionsTest, PasteCases)
{
    const QString folder = testHome.path("into");
    const QString first = file("from/a.txt", "new a");
    const QString second = file("from/b.txt", "b");
    file("from/tree/sub/deep.txt", "deep");

    // Nothing, or no URL, on the clipboard.
    QGuiApplication::clipboard()->clear();
    EXPECT_EQ(Actions::pasteFile(folder), "Nothing to paste");
    // The text is the path of an existing file, yet plain text is not a URL list, so paste still
    // finds nothing.
    QGuiApplication::clipboard()->setText(first);
    EXPECT_EQ(Actions::pasteFile(folder), "Nothing to paste");

    // Two files: only the first is pasted, over an item of the same name.
    file("into/a.txt", "old a");
    putUrlsOnClipboard({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)});
    EXPECT_EQ(Actions::pasteFile(folder), "\u2705 Pasted a.txt");
    EXPECT_EQ(contentsOf(folder + "/a.txt"), "new a");
    // b.txt is absent, which shows that the second URL was ignored, and no leftover of the
    // replaced a.txt remains.
    EXPECT_EQ(entriesOf(folder), QStringList{"a.txt"});

    // An item pasted where it already is stays as it is.
    putUrlsOnClipboard({QUrl::fromLocalFile(folder + "/a.txt")});
    EXPECT_EQ(Actions::pasteFile(folder), "\u2705 Pasted a.txt");
    // Source and destination are the same file here: removing the destination before copying would
    // lose the content, so the text is checked and not just the message.
    EXPECT_EQ(contentsOf(folder + "/a.txt"), "new a");
    EXPECT_EQ(entriesOf(folder), QStringList{"a.txt"});

    // A folder is copied whole.
    putUrlsOnClipboard({QUrl::fromLocalFile(testHome.path("from/tree"))});
    EXPECT_EQ(Actions::pasteFile(folder), "\u2705 Pasted tree");
    EXPECT_EQ(contentsOf(folder + "/tree/sub/deep.txt"), "deep");

    // ... but not into itself.
    EXPECT_TRUE(Actions::pasteFile(testHome.path("from/tree/sub")).startsWith("\u274C Paste failed: "));
    EXPECT_EQ(entriesOf(testHome.path("from/tree/sub")), QStringList{"deep.txt"});

    // A copy that fails halfway (a socket cannot be copied, whoever runs this) keeps the
    // item it would have replaced.
    file("from/locked/open.txt", "open");
    // Binding leaves a socket file on disk after python3 has ended. The system limits a socket
    // path to roughly a hundred bytes, so the test home must not be nested too deeply. Without the
    // socket the copy would succeed, hence the ASSERT.
    ASSERT_EQ(QProcess::execute("python3", {"-c", "import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])",
                                            testHome.path("from/locked/socket")}),
              0);
    // A folder of the same name already stands at the destination, so this paste would have to
    // replace it.
    file("into/locked/keep.txt", "keep");
    putUrlsOnClipboard({QUrl::fromLocalFile(testHome.path("from/locked"))});
    const QString failed = Actions::pasteFile(folder);
    EXPECT_TRUE(failed.startsWith("\u274C Paste failed: ")) << failed.toStdString();
    EXPECT_EQ(contentsOf(folder + "/locked/keep.txt"), "keep");
    // Three items and no more: the half-made copy of locked was cleared away as well.
    EXPECT_EQ(entriesOf(folder), (QStringList{"a.txt", "locked", "tree"}));
}

TEST_F(ContextActionsTest, DuplicateNames)
{
    // Attempt 1 adds " copy" and later attempts add " copy N", placed before the last extension:
    // a.tar.gz becomes "a.tar copy.gz". A dot that starts or ends the name does not begin an
    // extension, so .env and "trailing." get the suffix at the very end.
    const struct {
        const char* name;
        int attempt;
        const char* expected;
    } cases[] = {
        {"notes.txt", 1, "notes copy.txt"}, {"notes.txt", 2, "notes copy 2.txt"}, {"Makefile", 1, "Makefile copy"},
        {"Assets", 3, "Assets copy 3"},     {".env", 1, ".env copy"},             {"a.tar.gz", 1, "a.tar copy.gz"},
        {"trailing.", 1, "trailing. copy"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Actions::duplicateName(c.name, c.attempt), c.expected) << c.name;

    // Attempts 1 and 2 give names that are already taken, so the duplicate lands on attempt 3,
    // "report copy 3.pdf".
    const QString report = file("docs/report.pdf", "pdf");
    file("docs/report copy.pdf", "1");
    file("docs/report copy 2.pdf", "2");
    EXPECT_EQ(Actions::duplicateItem(report), testHome.path("docs/report copy 3.pdf"));
    EXPECT_EQ(contentsOf(testHome.path("docs/report copy 3.pdf")), "pdf");

    file("docs/Assets/icon.svg", "svg");
    EXPECT_EQ(Actions::duplicateItem(testHome.path("docs/Assets")), testHome.path("docs/Assets copy"));
    EXPECT_EQ(contentsOf(testHome.path("docs/Assets copy/icon.svg")), "svg");

    // A source that does not exist yields no path at all, not the path it would have had.
    EXPECT_EQ(Actions::duplicateItem(testHome.path("docs/missing.txt")), std::nullopt);
}

TEST_F(ContextActionsTest, RenameKeepsTheSourceWhenItCannot)
{
    const QString a = file("r/a.txt", "a");
    file("r/b.txt", "b");
    // A refused rename returns the path it was given, so a caller can recognise it by comparing
    // the two. The taken b.txt must keep its own content.
    EXPECT_EQ(Actions::renameItem(a, "b.txt"), a);
    EXPECT_EQ(contentsOf(testHome.path("r/b.txt")), "b");
    // A name with a separator would move the file out of its folder, so it is refused like a taken
    // one.
    EXPECT_EQ(Actions::renameItem(a, "../escape.txt"), a);
    EXPECT_EQ(Actions::renameItem(testHome.path("r/none.txt"), "c.txt"), testHome.path("r/none.txt"));

    EXPECT_EQ(Actions::renameItem(a, "c.txt"), testHome.path("r/c.txt"));
    EXPECT_EQ(contentsOf(testHome.path("r/c.txt")), "a");
    EXPECT_FALSE(QFile::exists(a));
}

TEST_F(ContextActionsTest, DeleteRemovesAFolderWithEverythingInIt)
{
    file("d/tree/one.txt", "1");
    file("d/tree/sub/two.txt", "2");
    file("outside/kept.txt", "kept");
    // The link leads out of the tree that is deleted next. A delete that followed links would
    // empty the outside folder.
    QFile::link(testHome.path("outside"), testHome.path("d/tree/link"));

    EXPECT_TRUE(Actions::deleteItem(testHome.path("d/tree")));
    EXPECT_FALSE(QFileInfo::exists(testHome.path("d/tree")));
    // A link inside goes, what it points at stays.
    EXPECT_EQ(contentsOf(testHome.path("outside/kept.txt")), "kept");
    // Nothing is left at the path now, and deleting nothing reports false.
    EXPECT_FALSE(Actions::deleteItem(testHome.path("d/tree")));
}

TEST_F(ContextActionsTest, RenamePromptAndAlert)
{
    auto dialogs = std::make_shared<RenamePromptDialogs>();
    // Kept so that the last line can restore it. The checks in between are EXPECTs, which let the
    // test run on to that line even when one fails.
    const auto previous = Dialogs::installed();
    Dialogs::install(dialogs);

    // Typed text is trimmed, so " new name.txt \n" arrives as "new name.txt". Blank text counts as
    // a cancel.
    const struct {
        std::optional<QString> typed;
        std::optional<QString> expected;
    } cases[] = {
        {QString(" new name.txt \n"), QString("new name.txt")},
        {QString("   "), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        dialogs->answer = c.typed;
        // The start value differs from each expected result, so a callback that never runs is not
        // mistaken for a cancel. The value is read right after the call, so the callback has to
        // run before promptRename returns.
        std::optional<QString> got = QString("unset");
        Actions::promptRename("old.txt", [&](std::optional<QString> name) { got = name; });
        EXPECT_EQ(got, c.expected);
    }
    // The current name serves both as the message and as the text to edit.
    EXPECT_EQ(dialogs->asked, (QStringList{"Rename", "old.txt", "old.txt", "Rename"}));

    Actions::showErrorAlert("Rename failed", "The name is taken.");
    EXPECT_EQ(dialogs->alerts, (QStringList{"Rename failed", "The name is taken."}));
    Dialogs::install(previous);
}

TEST_F(ContextActionsTest, CopyImageOnlyWhenItIsOne)
{
    // Width and height differ, so an image with its sides swapped would not pass the size check.
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(Qt::red);
    const QString png = testHome.path("pic.png");
    ASSERT_TRUE(image.save(png));
    // Named like an image but holding text: the content decides, not the extension.
    const QString text = file("not-an-image.png", "text");

    // A marker: if it is still there after the failed copy, the clipboard was not cleared or
    // overwritten.
    QGuiApplication::clipboard()->setText("before");
    Actions::copyImageToPasteboard(text);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");

    Actions::copyImageToPasteboard(png);
    const QImage copied = QGuiApplication::clipboard()->image();
    EXPECT_EQ(copied.size(), QSize(4, 3));
}
