/*
 * Follows attachments from the user's input to the text handed to a model. Paths come in as typed
 * lines, dropped data or picker answers; existing items become attachments, and build() turns
 * these into a block of folder listings, file previews and image analyses. The files are real ones
 * in a temporary home, while image analysis is answered by the fixture's local server, so both the
 * block and the questions sent can be compared word for word. Most expectations pin exact text,
 * including line breaks and the points where long content is cut.
 */
#include "services/chat/ChatAttachmentContext.h"

#include "ChatAttachmentFixture.h"
#include "platform/Dialogs.h"
#include "support/AnsweringDialogs.h"
#include "platform/Text.h"

#include <QCoreApplication>
#include <QMimeData>
#include <QUuid>

namespace attachment_context_test {

using namespace ChatAttachmentContext;

class ChatAttachmentContextTest : public ChatAttachmentFixture {
protected:
    // The directory flag is taken from the caller and not read from the disk, so it has to match
    // what the test created.
    static ChatAttachment attached(const QString& path, bool isDirectory = false)
    {
        return ChatAttachment{QUuid::createUuid(), QUrl::fromLocalFile(path), isDirectory};
    }
};

TEST_F(ChatAttachmentContextTest, WholeLinesNamingExistingItemsBecomeUrls)
{
    const QString dir = folder("work/App");
    const QString swift = file("work/App/main.swift");
    // Placed directly in the home folder so that the "~/" row has something to resolve to.
    const QString homeFile = testHome.home() + "/notes.txt";
    ASSERT_TRUE(writeTestFile(homeFile, "n"));
    const QString missing = testHome.path("work/gone.txt");
    auto url = [](const QString& p) { return QUrl::fromLocalFile(p); };

    // A line counts only when the whole of it, trimmed, names an existing item; such lines are
    // taken out and the rest is trimmed at its outer ends only. In the mixed row the blank line
    // and the indent before "and that" therefore survive, while the outer line breaks go. Naming
    // the same file twice yields two URLs, as duplicates are not merged.
    const struct {
        QString text;
        QString clean;
        QList<QUrl> urls;
    } cases[] = {
        {dir, "", {url(dir)}},
        {"  " + swift + "\t", "", {url(swift)}},
        {"~/notes.txt", "", {url(homeFile)}},
        {missing, missing, {}},
        {"look at " + swift, "look at " + swift, {}},
        {swift + "\n" + swift, "", {url(swift), url(swift)}},
        {"\n\nfix this\n\n" + dir + "\n  and that  \n\n", "fix this\n\n  and that", {url(dir)}},
        // The root and the home folder themselves are never attached.
        {"/", "/", {}},
        {"~", "~", {}},
        {"~/\nhello", "~/\nhello", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const ExtractedPaths result = extractPaths(c.text);
        EXPECT_EQ(result.cleanText, c.clean);
        EXPECT_EQ(result.urls, c.urls);
    }
}

TEST_F(ChatAttachmentContextTest, FolderIndexSkipsNamedSubtreesAndHiddenTopLevelEntries)
{
    // The two parts of the index follow different rules. The top level shows each direct entry,
    // hidden ones and node_modules included, whereas the tree leaves out node_modules, build-tools
    // and rebuild.sh. A leading dot matters only at the top: .env is missing from the tree but
    // src/.env is there. The empty folder shows that only files are counted.
    const QString root = folder("proj");
    file("proj/README.md");
    file("proj/rebuild.sh");
    file("proj/build-tools/tool.sh");
    file("proj/node_modules/pkg/index.js");
    file("proj/.hidden/inner.txt");
    file("proj/.env");
    file("proj/src/.env");
    file("proj/src/main.swift");
    folder("proj/src/empty");

    EXPECT_EQ(folderIndex(root),
              "  Top level:\n"
              "📄 .env\n📁 .hidden\n📄 README.md\n📁 build-tools\n📁 node_modules\n📄 rebuild.sh\n📁 src\n"
              "  Files in tree (3 shown):\n"
              "README.md\nsrc/.env\nsrc/main.swift");

    // An empty folder gives the heading without a tree section, and a path that does not exist
    // puts an error line in place of the entries.
    EXPECT_EQ(folderIndex(folder("void")), "  Top level:\n");
    const QString missing = testHome.path("nowhere");
    EXPECT_EQ(folderIndex(missing), "  Top level:\nError: " + missing);
}

TEST_F(ChatAttachmentContextTest, FolderIndexStopsAtTheFileCap)
{
    // Ten files more than the cap. Padding the number to three digits makes name order equal
    // number order, so the 150 files kept must be 000 to 149.
    const QString root = folder("many");
    for (int i = 0; i < 160; ++i)
        file(QStringLiteral("many/file-number-%1.txt").arg(i, 3, 10, QChar('0')));

    const QString index = folderIndex(root);
    const QString header = "\n  Files in tree (150 shown):\n";
    // The header begins with the line break that ends the top-level part, so the text left of this
    // position is exactly that part.
    const qsizetype at = index.indexOf(header);
    ASSERT_GE(at, 0);
    const QStringList listed = index.mid(at + header.size()).split('\n');
    EXPECT_EQ(listed.size(), 150);
    EXPECT_EQ(listed.first(), "file-number-000.txt");
    EXPECT_EQ(listed.last(), "file-number-149.txt");
    // The top-level listing is cut at 2,000 characters.
    EXPECT_EQ(Text::length(index.left(at)), Text::length("  Top level:\n") + 2000);
}

TEST_F(ChatAttachmentContextTest, BuildsTheAttachedContextBlock)
{
    // One attachment of each kind: a folder gets its index, the Swift source a preview, the log
    // file only its line, and the image its analysis. The upper-case .PNG shows that the case of
    // the extension does not matter.
    const QString dir = folder("proj");
    file("proj/main.swift", "print(1)\n");
    const QString swift = file("notes/View.swift", "struct V {}");
    const QString log = file("notes/run.log", "line");
    const QString image = file("shots/Shot.PNG", "png bytes");
    // The asterisks are there to be removed: the summary expected below has the same words without
    // the bold markers.
    visionAnswers("Xcode shows **Text detected:** error: missing return");
    const QList<ChatAttachment> attachments{attached(dir, true), attached(swift), attached(log), attached(image)};

    // The inference runs first and its result is passed to build(), which analyses the image again
    // for its own bullet. The summary therefore appears twice in the block, and two requests reach
    // the server.
    const auto inferred = inferTask("", attachments);
    ASSERT_TRUE(inferred);
    const QString summary = "(Shot.PNG)\n\nXcode shows Text detected: error: missing return";
    const QString expected =
              "Attached context (user added via drag-drop or + menu — all models must use these paths with tools):\n"
              "• Folder: " + dir + " — treat as project root; read/edit files here with read_file, edit_file, "
              "list_directory, search_files.\n"
              "  Top level:\n📄 main.swift\n  Files in tree (1 shown):\nmain.swift\n"
              "• File: " + swift + " — use read_file or open_item.\n"
              "  Preview:\n```\nstruct V {}\n```\n"
              "• File: " + log + " — use read_file or open_item.\n"
              "• Image: " + image + "\n" + summary + "\n"
              "Vision-first task inference (analyzed before routing):\n"
              "• Issue type: compile_error\n"
              "• ACTION: Fix Swift/code in the project — edit files, rebuild with xcodebuild. Do NOT use "
              "browser_fix_suggest.\n"
              "• Screenshot 1 analysis:\n  " + summary;
    EXPECT_EQ(build(attachments, "", inferred).toStdString(), expected.toStdString());

    // The inference asks its own question first; the block asks the default one.
    const QStringList questions = questionsAsked();
    // An assertion that ends the test, since the next lines index into the list.
    ASSERT_EQ(questions.size(), 2);
    EXPECT_TRUE(questions[0].startsWith("User task: You are DUZIVE's vision"));
    EXPECT_EQ(questions[1], "Describe this screenshot for a coding assistant. OCR ALL visible text: app names, CPU "
                            "%, errors (SIGTERM, HALC), Xcode, ToneGenerator, file paths.");

    // With a prompt, the image question carries the first 500 characters of it.
    const QString prompt = QString(600, 'p');
    build({attached(image)}, prompt, std::nullopt);
    // Requests pile up during the test, so the newest question is the last one.
    EXPECT_EQ(questionsAsked().last(), "User task: " + QString(500, 'p')
                                           + "\nOCR all visible text and describe what the screenshot shows for "
                                             "debugging.");
}

TEST_F(ChatAttachmentContextTest, PreviewsAreCappedAndFailuresLeaveOnlyTheLine)
{
    const QString head = "• File: ";
    const QString tail = " — use read_file or open_item.";
    // The lone byte 0xE9 at the end is not valid UTF-8, so this file gets its line but no preview.
    const QString latin1 = file("a/legacy.txt", "caf\xe9");
    const QString longMd = file("a/long.md", QByteArray(2000, 'm'));
    const QString missingImage = testHome.path("a/gone.png");
    const QString firstLine =
        "Attached context (user added via drag-drop or + menu — all models must use these paths with tools):\n";

    EXPECT_EQ(build({attached(latin1)}, "", std::nullopt).toStdString(), (firstLine + head + latin1 + tail).toStdString());
    // 2000 characters go in and 1500 come out, with the closing fence still added after the cut.
    EXPECT_EQ(build({attached(longMd)}, "", std::nullopt),
              firstLine + head + longMd + tail + "\n  Preview:\n```\n" + QString(1500, 'm') + "\n```");
    // A failed analysis does not drop the attachment: its line stays and the reason takes the
    // place of the summary.
    EXPECT_EQ(build({attached(missingImage)}, "", std::nullopt).toStdString(),
              (firstLine + "• Image: " + missingImage + "\nCould not analyze gone.png: ❌ Image not found: "
               + missingImage).toStdString());

    InferredTask task;
    task.requiresCodeFix = true;
    // Without attachments there is no block at all, even when a prompt and an inferred task are
    // given.
    EXPECT_EQ(build({}, "prompt", task), "");
}

TEST_F(ChatAttachmentContextTest, DroppedOrPastedDataYieldsItsFileUrls)
{
    QMimeData files;
    const QUrl a = QUrl::fromLocalFile(file("d/a.txt"));
    const QUrl gone = QUrl::fromLocalFile(testHome.path("d/gone.txt"));
    files.setUrls({a, QUrl("https://example.com/x"), gone});
    // Only the web address is filtered out here. The missing file passes, because existence is
    // tested later, in makeAttachment().
    EXPECT_EQ(urls(files), (QList<QUrl>{a, gone}));

    // What the pending attachments are made of: the cleaned URL of something that exists.
    const auto made = makeAttachment(QUrl::fromLocalFile(testHome.path("d/./sub/../a.txt")));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->url, a);
    EXPECT_FALSE(made->isDirectory);
    EXPECT_TRUE(makeAttachment(QUrl::fromLocalFile(testHome.path("d/")))->isDirectory);
    EXPECT_FALSE(makeAttachment(gone));
    EXPECT_FALSE(makeAttachment(QUrl("https://example.com/a.txt")));

    QMimeData web;
    web.setUrls({QUrl("https://example.com/x")});
    // Data without a single local file gives no value instead of an empty list, so a caller can
    // tell that there is nothing to attach.
    EXPECT_FALSE(urls(web));
    QMimeData text;
    text.setText("hello");
    EXPECT_FALSE(urls(text));
}

// Answers the multi-item panel with fixed paths and records what was asked.
class PanelAnswers final : public AnsweringDialogs {
public:
    // Read at the moment the panel opens, so a test must leave it unchanged until the event loop
    // has run.
    QStringList answer;
    QStringList titles;
    QList<bool> allowFolders;
    QList<QStringList> filters;

    // The remaining dialogs do nothing or answer as if declined or cancelled.
    void alert(const QString&, const QString&) override {}
    bool question(const QString&, const QString&, const QString&, const QString&) override { return false; }
    std::optional<QString> openFolder(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> openFile(const QString&, const QString&, const QStringList&) override { return {}; }
    // Each call adds one entry to each of the three lists, so equal positions describe the same
    // call.
    QStringList openItems(const QString& title, const QString& acceptLabel, bool folders,
                          const QStringList& nameFilters) override
    {
        titles << title + " / " + acceptLabel;
        allowFolders << folders;
        filters << nameFilters;
        return answer;
    }
};

TEST_F(ChatAttachmentContextTest, PickersAnswerOnALaterTurn)
{
    auto panel = std::make_shared<PanelAnswers>();
    // The installed dialogs are shared by the whole process. The earlier ones are kept and put
    // back before the final checks, so that a fatal assertion there cannot leave this panel in
    // place.
    const auto previous = Dialogs::installed();
    Dialogs::install(panel);
    const QString a = file("p/a.png");
    const QString b = folder("p/dir");
    panel->answer = {a, b};

    // Optional, so that a callback that never ran (no value) differs from one that received an
    // empty list.
    std::optional<QList<QUrl>> images;
    std::optional<QList<QUrl>> items;
    QObject context;
    pickImages(&context, [&](QList<QUrl> urls) { images = urls; });
    EXPECT_FALSE(images); // the call returns before the panel opens
    QCoreApplication::processEvents();
    // Changed only after the event loop has delivered the first answer; set any earlier, the image
    // picker would get the empty list too.
    panel->answer = {};
    pickFiles(&context, [&](QList<QUrl> urls) { items = urls; });
    QCoreApplication::processEvents();
    Dialogs::install(previous);

    // The folder comes back from the image picker as well: what the panel answers is passed on
    // without a second filter.
    EXPECT_EQ(images, (QList<QUrl>{QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)}));
    EXPECT_EQ(items, QList<QUrl>{}); // cancelled
    EXPECT_EQ(panel->titles, (QStringList{"Add images to the chat / Add",
                                          "Add photos, files, or folders to the chat / Add"}));
    // Images are asked for without folders and with a name filter, the general picker with folders
    // and no filter.
    EXPECT_EQ(panel->allowFolders, (QList<bool>{false, true}));
    ASSERT_EQ(panel->filters.size(), 2);
    ASSERT_EQ(panel->filters[0].size(), 1);
    EXPECT_TRUE(panel->filters[0][0].contains("*.heic"));
    EXPECT_TRUE(panel->filters[1].isEmpty());
}

} // namespace attachment_context_test
