/*
 * Checks the bar that shows a queued prompt, or the edit in progress, in the chat panel. The first
 * test feeds plain inputs to the state function; the others put a real bar in a small host window
 * over the fixture's engine. They queue text and files through the engine, click the bar's
 * buttons, and read the outcome from the bar, the engine's live state and the composer's
 * controller. The bar is expected to follow most changes at once, so the event loop runs just
 * where sizes or painted pixels are measured.
 */
#include "views/ChatPanelTestFixture.h"

#include "app/AgentEngineChatGateway.h"
#include "support/RecordingChatGateway.h"
#include "support/TestChatMessage.h"
#include "theme/StudioTheme.h"
#include "views/chat/ChatPanelController.h"
#include "views/chat/ChatQueueBar.h"
#include "views/chat/ChatQueueBarState.h"
#include "views/common/LineClampedLabel.h"

#include <gtest/gtest.h>

#include <array>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <memory>

namespace {

using QueueBarShown = ChatQueueBarState::Shown;
using QueueBarKind = ComposerAttachmentTiles::Kind;

TEST(ChatQueueBarStateTest, WhatTheBarShowsForEachCombination)
{
    struct Case {
        const char* name;
        // Filled by position in the table: message being edited, prompt queued, queue being
        // edited, text, files present, multitask mode. Three flags stand side by side at the
        // front, so a swapped pair still compiles.
        ChatQueueBarState::Inputs inputs;
        QueueBarShown shown;
        // badge, hint, multitasking, edit, delete, send, strip, preview
        std::array<bool, 8> parts;
    };
    const QString text = QStringLiteral("build the weather app");
    // The rows fix an order of precedence: a message edit hides everything else, then comes a
    // queue edit, then a queued prompt. An empty {} for the parts means all eight are false. In
    // the "queue edit" row files are present, yet the strip is off; badge, delete and preview are
    // what remains.
    const Case cases[] = {
        {"nothing queued", {}, QueueBarShown::none, {}},
        {"blank prompt without files", {false, false, false, QStringLiteral("  \n"), false, false}, QueueBarShown::none, {}},
        {"queued text", {false, true, false, text, false, false}, QueueBarShown::queuedCard,
         {false, true, false, true, true, true, false, true}},
        {"queued files without text", {false, true, false, QString(), true, false}, QueueBarShown::queuedCard,
         {false, true, false, true, true, true, true, false}},
        {"queued in multitask mode", {false, true, false, text, true, true}, QueueBarShown::queuedCard,
         {false, true, true, true, true, true, true, true}},
        {"queue edit", {false, true, true, text, true, false}, QueueBarShown::queueEditCard,
         {true, false, false, false, true, false, false, true}},
        // An edit whose stored text is blank still shows the card, to delete it.
        {"queue edit of files alone", {false, false, true, QString(), true, true}, QueueBarShown::queueEditCard,
         {true, false, true, false, true, false, false, false}},
        {"message edit", {true, false, false, QString(), false, false}, QueueBarShown::editingBanner, {}},
        {"message edit over a queued prompt", {true, true, false, text, true, true}, QueueBarShown::editingBanner, {}},
        {"message edit over a queue edit", {true, true, true, text, true, false}, QueueBarShown::editingBanner, {}},
    };
    for (const Case& c : cases) {
        const ChatQueueBarState state = ChatQueueBarState::from(c.inputs);
        EXPECT_EQ(state.shown, c.shown) << c.name;
        // Must list the flags in the order of Case::parts, since the two arrays are compared place
        // by place.
        const std::array<bool, 8> parts{state.editingBadge, state.queuedHint,   state.multitasking,
                                        state.editQueued,   state.deleteQueued, state.sendNow,
                                        state.attachmentStrip, state.preview};
        EXPECT_EQ(parts, c.parts) << c.name;
    }
}

// The bar over a real engine, with the composer's controller that the panel gives it.
class ChatQueueBarTest : public ChatPanelTest {
protected:
    // Built on the engine, workspace, registry and preferences of the base fixture, which is set
    // up before this member and torn down after it.
    ChatPanelController controller{std::make_unique<AgentEngineChatGateway>(engine), workspace, registry, prefs};
    // Declared after the controller and so destroyed before it, taking the bar, its child, along.
    QWidget host;
    // Not owned here: the host deletes the bar as its child.
    ChatQueueBar* bar = nullptr;

    // Takes the controller as an argument so that a test can put its own behind the bar. Call it
    // once in a test: it gives the host a layout, and a widget takes no second one while it has
    // the first.
    ChatQueueBar& showBar(ChatPanelController& owner)
    {
        auto* column = new QVBoxLayout(&host);
        bar = new ChatQueueBar(engine.live(), engine.runs(), prefs, owner, &host);
        column->addWidget(bar);
        // The stretch takes up the spare height, so the bar keeps its own height and the margin
        // measured below the card is the bar's.
        column->addStretch(1);
        host.resize(560, 260);
        host.show();
        QCoreApplication::processEvents();
        return *bar;
    }
    ChatQueueBar& showBar() { return showBar(controller); }

    QString fixture(const QString& name) const { return testHome.home() + QLatin1Char('/') + name; }

    ChatAttachment imageFile(const QString& name, const QSize& size = QSize(80, 40)) const
    {
        QImage image(size, QImage::Format_RGB32);
        // One flat colour, so a pixel grabbed from a thumbnail can be compared with it.
        image.fill(Qt::darkCyan);
        const QString path = fixture(name);
        // The writer goes by the format given, so "PHOTO.JPG" is a real JPEG.
        EXPECT_TRUE(image.save(path, QFileInfo(name).suffix().toLower() == QStringLiteral("png") ? "PNG" : "JPG"));
        return attachmentAt(path);
    }
    // Writes the bytes as given, whatever the name promises; that is how a broken picture is made.
    ChatAttachment plainFile(const QString& name, const QByteArray& bytes) const
    {
        EXPECT_TRUE(writeTestFile(fixture(name), bytes));
        return attachmentAt(fixture(name));
    }
    ChatAttachment folder(const QString& name) const
    {
        EXPECT_TRUE(QDir().mkpath(fixture(name)));
        return attachmentAt(fixture(name), true);
    }
    static ChatAttachment attachmentAt(const QString& path, bool directory = false)
    {
        return ChatAttachment{QUuid::createUuid(), QUrl::fromLocalFile(path), directory};
    }

    // Stores text and files one after the other, so a call without files also clears those queued
    // before.
    void queue(const QString& text, const QList<ChatAttachment>& attachments = {})
    {
        engine.chatPanel().keepQueuedPrompt(text);
        engine.chatPanel().keepQueuedAttachments(attachments);
    }
};

TEST_F(ChatQueueBarTest, HiddenUntilAPromptIsQueuedThenShowsTheCard)
{
    // Set explicitly so that the multitasking label starts out hidden; the switch further down
    // then has to bring it up.
    prefs.setQueueMode(QueueSendMode::afterCurrent);
    ChatQueueBar& shown = showBar();
    EXPECT_TRUE(shown.isHidden());

    queue(QStringLiteral(" \n\t"));
    EXPECT_TRUE(shown.isHidden()) << "white space alone is no queued prompt";

    queue(QStringLiteral("Add a dark mode to the settings screen"));
    EXPECT_TRUE(shown.isVisible());
    EXPECT_TRUE(shown.card()->isVisible());
    EXPECT_FALSE(shown.banner()->isVisible());
    EXPECT_TRUE(shown.queuedHint()->isVisible());
    EXPECT_EQ(shown.queuedCountLabel()->text(), QStringLiteral("1 Queued"));
    EXPECT_EQ(shown.toSendLabel()->text(), QStringLiteral("to Send"));
    EXPECT_FALSE(shown.editingBadge()->isVisible());
    EXPECT_FALSE(shown.multitaskingLabel()->isVisible());
    EXPECT_TRUE(shown.editQueuedButton()->isVisible());
    EXPECT_TRUE(shown.deleteButton()->isVisible());
    EXPECT_TRUE(shown.sendNowButton()->isVisible());
    EXPECT_EQ(shown.editQueuedButton()->text(), QStringLiteral("Edit Queued"));
    EXPECT_EQ(shown.deleteButton()->text(), QStringLiteral("Delete"));
    EXPECT_EQ(shown.sendNowButton()->text(), QStringLiteral("Send now"));
    EXPECT_TRUE(shown.preview()->isVisible());
    EXPECT_EQ(shown.preview()->text(), QStringLiteral("Add a dark mode to the settings screen"));
    EXPECT_EQ(shown.preview()->maxLines(), 3);
    EXPECT_FALSE(shown.attachmentStrip()->isVisible());

    // Nothing is queued anew here: the change of preference alone has to update a bar that is
    // already showing.
    prefs.setQueueMode(QueueSendMode::multitask);
    EXPECT_TRUE(shown.multitaskingLabel()->isVisible());
    EXPECT_EQ(shown.multitaskingLabel()->text(), QStringLiteral("Multitasking"));

    // The card sits 16 points in from the sides with 8 below it.
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.frame()->geometry().left(), 16);
    // right() is the last pixel inside the frame, hence the extra - 1: in a bar 500 wide the frame
    // covers 16 to 483, and 500 - 483 - 1 = 16.
    EXPECT_EQ(shown.width() - shown.frame()->geometry().right() - 1, 16);
    EXPECT_EQ(shown.height() - shown.frame()->geometry().bottom() - 1, 8);
}

TEST_F(ChatQueueBarTest, QueuedFilesWithoutTextShowTheStripButNoPreview)
{
    ChatQueueBar& shown = showBar();
    queue(QString(), {plainFile(QStringLiteral("notes.txt"), "hello\n")});
    EXPECT_TRUE(shown.isVisible());
    EXPECT_TRUE(shown.attachmentStrip()->isVisible());
    EXPECT_EQ(shown.stripKinds(), QList<QueueBarKind>{QueueBarKind::file});
    EXPECT_FALSE(shown.preview()->isVisible());
}

TEST_F(ChatQueueBarTest, AttachmentChipsByWhatTheFileIs)
{
    // Each entry tries another reason for its chip: an upper-case suffix is still an image, an SVG
    // counts as a file, a folder stays a folder despite its .png name, unreadable picture data
    // falls back to a file, and a very wide image is still an image.
    const QList<ChatAttachment> attachments{
        imageFile(QStringLiteral("PHOTO.JPG")),
        plainFile(QStringLiteral("logo.svg"), "<svg xmlns=\"http://www.w3.org/2000/svg\"/>"),
        folder(QStringLiteral("x.png")),
        plainFile(QStringLiteral("broken.png"), "not a picture at all"),
        imageFile(QStringLiteral("wide.png"), QSize(300, 30)),
    };
    ChatQueueBar& shown = showBar();
    queue(QStringLiteral("use these"), attachments);
    EXPECT_EQ(shown.stripKinds(), (QList<QueueBarKind>{QueueBarKind::image, QueueBarKind::file, QueueBarKind::folder, QueueBarKind::file, QueueBarKind::image}));

    QWidget* row = shown.attachmentStrip()->widget();
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->autoFillBackground()) << "the chips lie on the card, not on a window-coloured band";
    // Direct children only, because the labels inside the chips are widgets too and would be
    // counted as chips.
    const QList<QWidget*> items = row->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(items.size(), 5);
    EXPECT_EQ(items[0]->size(), QSize(36, 36));
    EXPECT_EQ(items[4]->size(), QSize(36, 36)) << "a wide picture is cropped to the square";
    // The folder chip names the folder after its emoji; the file chips carry the thumbnail.
    QStringList folderTexts;
    for (const QLabel* label : items[2]->findChildren<QLabel*>())
        folderTexts.append(label->text());
    EXPECT_EQ(folderTexts, (QStringList{QStringLiteral("📁"), QStringLiteral("x.png")}));
    const QList<QLabel*> fileParts = items[3]->findChildren<QLabel*>();
    ASSERT_EQ(fileParts.size(), 2);
    EXPECT_FALSE(fileParts[0]->pixmap().isNull());
    EXPECT_EQ(fileParts[1]->text(), QStringLiteral("broken.png"));
    EXPECT_LE(shown.attachmentStrip()->height(), ChatQueueBar::kStripMaxHeight);

    // The picture fills its square: the centre is the image's colour.
    const QImage grabbed = items[4]->grab().toImage();
    // The middle is taken from the grab's own size, so it also holds on a scaled display. The
    // exact match is possible because wide.png is saved without loss; a JPEG may shift the colour.
    EXPECT_EQ(QColor(grabbed.pixel(grabbed.width() / 2, grabbed.height() / 2)), QColor(Qt::darkCyan));
}

TEST_F(ChatQueueBarTest, EditQueuedReplacesTheComposerAndLeavesOnlyDelete)
{
    const ChatAttachment queuedFile = plainFile(QStringLiteral("release.md"), "# Release\n");
    // Already staged in the composer when the edit starts. It tells replacing from adding:
    // afterwards the pending files must be the queued one alone.
    const ChatAttachment typedFile = plainFile(QStringLiteral("draft.md"), "# Draft\n");
    ChatQueueBar& shown = showBar();
    queue(QStringLiteral("Write the release notes"), {queuedFile});
    controller.setInput(QStringLiteral("something half typed"));
    engine.chatPanel().stageAttachments({typedFile});

    shown.editQueuedButton()->click();
    EXPECT_EQ(controller.input(), QStringLiteral("Write the release notes"));
    EXPECT_EQ(engine.live().pendingAttachments(), QList<ChatAttachment>{queuedFile});
    EXPECT_TRUE(engine.live().isEditingQueue());
    EXPECT_EQ(engine.live().queuedPrompt(), QStringLiteral("Write the release notes")) << "stays until saved or sent";

    EXPECT_EQ(shown.state().shown, QueueBarShown::queueEditCard);
    EXPECT_TRUE(shown.editingBadge()->isVisible());
    EXPECT_EQ(shown.editingBadge()->text(), QStringLiteral("Editing"));
    EXPECT_FALSE(shown.queuedHint()->isVisible());
    EXPECT_FALSE(shown.editQueuedButton()->isVisible());
    EXPECT_FALSE(shown.sendNowButton()->isVisible());
    EXPECT_TRUE(shown.deleteButton()->isVisible());
    // The file is still queued, but during the edit it is shown with the composer's pending files,
    // so the bar leaves it out.
    EXPECT_FALSE(shown.attachmentStrip()->isVisible());

    // The preview keeps the stored text while the composer's copy changes.
    controller.setInput(QStringLiteral("Write the release notes for 2.0"));
    EXPECT_EQ(shown.preview()->text(), QStringLiteral("Write the release notes"));

    // Delete clears the queued text, the queued files and the editing flag together; a flag left
    // set would keep the edit card up with nothing queued.
    shown.deleteButton()->click();
    EXPECT_TRUE(engine.live().queuedPrompt().isEmpty());
    EXPECT_TRUE(engine.live().queuedAttachments().isEmpty());
    EXPECT_FALSE(engine.live().isEditingQueue());
    EXPECT_TRUE(shown.isHidden());
    // What was loaded stays in the composer, to go out as a new prompt.
    EXPECT_EQ(controller.input(), QStringLiteral("Write the release notes for 2.0"));
    EXPECT_EQ(engine.live().pendingAttachments(), QList<ChatAttachment>{queuedFile});
}

TEST_F(ChatQueueBarTest, MessageEditBannerTakesPrecedenceAndCancelBringsTheCardBack)
{
    const ChatAttachment queuedFile = plainFile(QStringLiteral("data.csv"), "a,b\n");
    ChatQueueBar& shown = showBar();
    queue(QStringLiteral("Then deploy it"), {queuedFile});
    QCoreApplication::processEvents();
    // Samples the middle of the top edge, where the outline runs straight, away from the corners.
    // It is taken before the edit starts, as the same frame is painted differently afterwards.
    const QColor cardOutline = shown.frame()->grab().toImage().pixelColor(shown.frame()->width() / 2, 0);

    controller.startEditingMessage(testChatMessage(ChatMessageRole::user, QStringLiteral("Build a timer")));
    EXPECT_EQ(shown.state().shown, QueueBarShown::editingBanner);
    EXPECT_TRUE(shown.banner()->isVisible());
    EXPECT_FALSE(shown.card()->isVisible());
    EXPECT_EQ(shown.bannerBadge()->text(), QStringLiteral("Editing message"));
    EXPECT_EQ(shown.bannerHint()->text(), QStringLiteral("Edit below, then press ↩ to resend from this point."));
    EXPECT_EQ(shown.cancelButton()->text(), QStringLiteral("Cancel"));
    QCoreApplication::processEvents();
    // The banner's outline is the accent at half strength, the card's the border colour.
    const QColor bannerOutline = shown.frame()->grab().toImage().pixelColor(shown.frame()->width() / 2, 0);
    // Blue minus red is near 0 for a grey and grows with a blue accent: (60, 60, 60) gives 0, (60,
    // 90, 140) gives 80. The margin of 20 keeps small differences in shade from passing as the
    // accent.
    const auto blueCast = [](const QColor& color) { return color.blue() - color.red(); };
    EXPECT_GT(blueCast(bannerOutline), blueCast(cardOutline) + 20);

    // Cancelling ends the message edit and leaves the queue as it was, so the card returns with
    // the same text and file.
    shown.cancelButton()->click();
    EXPECT_FALSE(controller.editingMessageID().has_value());
    EXPECT_EQ(shown.state().shown, QueueBarShown::queuedCard);
    EXPECT_EQ(shown.preview()->text(), QStringLiteral("Then deploy it"));
    EXPECT_EQ(shown.stripKinds(), QList<QueueBarKind>{QueueBarKind::file});
    EXPECT_EQ(engine.live().queuedAttachments(), QList<ChatAttachment>{queuedFile});
}

TEST_F(ChatQueueBarTest, SendNowSendsTheQueuedPromptThroughTheComposer)
{
    // The composer's controller over a recording engine, so that nothing really runs.
    auto recording = std::make_unique<RecordingChatGateway>();
    // Kept before the gateway is moved into the controller, which owns it from then on; the
    // pointer is good as long as that controller lives.
    RecordingChatGateway* sent = recording.get();
    // The prompt is set twice: here for the controller, which works through its gateway, and below
    // in the engine, whose live state the bar reads to show its card.
    sent->queued = QStringLiteral("Refactor the parser");
    ChatPanelController recordingController(std::move(recording), workspace, registry, prefs);
    ChatQueueBar& shown = showBar(recordingController);
    queue(QStringLiteral("Refactor the parser"));

    shown.sendNowButton()->click();
    const QList<RecordingChatGateway::Call> sends = sent->callsOf(RecordingChatGateway::Call::Kind::send);
    ASSERT_EQ(sends.size(), 1);
    EXPECT_EQ(sends.first().text, QStringLiteral("Refactor the parser"));
    // The prompt must go out marked as a queued job, not as an ordinary send.
    EXPECT_TRUE(sends.first().queueJob);
}

} // namespace
