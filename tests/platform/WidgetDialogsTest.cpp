/*
 * Puts the real widget dialogs on screen and plays the user's part. A test sends a `DialogRequest`
 * through `Dialogs::ask`, or lets `SafetyGate::gateTerminal` raise its own question from a pool
 * thread. It then turns the event loop with `processEventsUntil` until the dialog is visible,
 * inspects it, and clicks a button or rejects it. A second wait is needed before the result is
 * read, because the answer arrives through a callback or a future. The installed dialogs are
 * shared by the whole process, so the fixture swaps them in for one test and puts the earlier ones
 * back.
 */
#include "views/dialogs/WidgetDialogs.h"

#include "platform/CancelToken.h"
#include "platform/WorkPool.h"
#include "services/foundation/SafetyGate.h"
#include "support/EventLoopWait.h"

#include <QApplication>
#include <QFileDialog>
#include <QFuture>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The real dialogs, installed for one test.
class WidgetDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Read before `install()` replaces it; in the other order `TearDown` would put back this
        // test's own dialogs instead of the earlier ones.
        m_previous = Dialogs::installed();
        WidgetDialogs::install();
        window.resize(400, 300);
        // The window has to be up before anything is asked: the question test expects it as the
        // box's parent, although no test passes it to `ask`.
        window.show();
    }
    void TearDown() override { Dialogs::install(m_previous); }

    // The message box on screen, found as a user would see it.
    static QMessageBox* openBox()
    {
        // The active modal box comes first, then any visible top-level one. Requiring visibility
        // leaves out a box that is already answered but not yet deleted. Null while nothing is
        // shown, so the waits can poll this.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); box && box->isVisible())
            return box;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
                return box;
        return nullptr;
    }

    // Gives title, text, then the button labels in the order of `buttons()`, so one comparison
    // covers both the wording and the button order.
    static QStringList shown(QMessageBox* box)
    {
        QStringList seen{box->windowTitle(), box->text()};
        for (QAbstractButton* button : box->buttons())
            seen << button->text();
        return seen;
    }

    // Clicks the button with `text`; Escape (reject) when `text` is empty.
    static void answer(QMessageBox* box, const QString& text)
    {
        if (text.isEmpty()) {
            box->reject();
            return;
        }
        // The label must match exactly. A text that no button carries clicks nothing, and the
        // caller's next wait is then what fails.
        for (QAbstractButton* button : box->buttons())
            if (button->text() == text)
                button->click();
    }

    QMainWindow window;

private:
    // Shared ownership keeps the earlier dialogs alive while the test's own are installed.
    std::shared_ptr<DialogsImpl> m_previous;
};

// Counts ticks of a timer and the deepest event loop seen on the main thread while a
// question is open: with exec() the main thread would sit one loop deeper.
struct LoopWatch {
    QTimer timer;
    int ticks = 0;
    int deepest = 0;
    // `loopLevel()` counts nested `exec()` calls, and `processEvents()` adds none. Taken before
    // the timer starts, this is the level a tick should read; a tick handled inside a dialog's own
    // `exec()` would read `base + 1`.
    const int base = QThread::currentThread()->loopLevel();

    LoopWatch()
    {
        timer.setInterval(5);
        // The handler writes through `this`. The connection ends with `timer`, which is a member,
        // so no tick can arrive after the counters are gone.
        QObject::connect(&timer, &QTimer::timeout, [this] {
            ++ticks;
            deepest = std::max(deepest, QThread::currentThread()->loopLevel());
        });
        timer.start();
    }
};

TEST_F(WidgetDialogsTest, QuestionIsAcceptedOnlyForTheDefaultButton)
{
    // The accepting button, the other button and Escape: only the first may report `accepted`, so
    // closing the box counts as a refusal.
    const struct {
        const char* click;
        bool expected;
    } cases[] = {{"Allow", true}, {"Cancel", false}, {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.click);
        DialogRequest request;
        request.kind = DialogRequest::Kind::question;
        request.title = QStringLiteral("Run command?");
        request.message = QStringLiteral("rm -rf build");
        request.acceptLabel = QStringLiteral("Allow");
        request.otherLabel = QStringLiteral("Cancel");
        // The callback writes to this local by reference, so the iteration must not end before the
        // answer is in; the wait after the click ensures that.
        std::optional<DialogAnswer> answered;
        Dialogs::ask(request, nullptr, [&](const DialogAnswer& a) { answered = a; });
        // Shown without waiting: ask has returned and the box is on screen.
        ASSERT_TRUE(processEventsUntil([] { return openBox() != nullptr; }));
        // `QPointer` turns null when the box is deleted. The last wait uses this to require both
        // the answer and the box's end, so that `openBox()` cannot find this box again in the next
        // case.
        QPointer<QMessageBox> box = openBox();
        EXPECT_EQ(box->windowModality(), Qt::WindowModal);
        EXPECT_EQ(box->parentWidget(), &window);
        EXPECT_EQ(shown(box), QStringList({QStringLiteral("Run command?"), QStringLiteral("rm -rf build"),
                                           QStringLiteral("Allow"), QStringLiteral("Cancel")}));
        EXPECT_FALSE(answered);
        answer(box, QString::fromUtf8(c.click));
        ASSERT_TRUE(processEventsUntil([&] { return answered && !box; }));
        EXPECT_EQ(answered->accepted, c.expected);
    }
}

TEST_F(WidgetDialogsTest, AlertShowsTitleAndMessage)
{
    bool done = false;
    // `kind` keeps its default here, and the box that results is closed by its "OK" button.
    DialogRequest request;
    request.title = QStringLiteral("Build failed");
    request.message = QStringLiteral("See the log");
    Dialogs::ask(request, nullptr, [&](const DialogAnswer&) { done = true; });
    ASSERT_TRUE(processEventsUntil([] { return openBox() != nullptr; }));
    // `mid(0, 2)` keeps the title and the text and drops the button labels.
    EXPECT_EQ(shown(openBox()).mid(0, 2), QStringList({QStringLiteral("Build failed"), QStringLiteral("See the log")}));
    answer(openBox(), QStringLiteral("OK"));
    EXPECT_TRUE(processEventsUntil([&] { return done; }));
}

// The folder panel opens wide enough for a long title and for its own columns, and
// never wider than its screen.
TEST_F(WidgetDialogsTest, TheFolderPanelFitsItsTitleOnItsScreen)
{
    DialogRequest request;
    request.kind = DialogRequest::Kind::openFolder;
    request.title = QStringLiteral("Choose the folder where DUZIVE and all of its projects will live from now on");
    request.acceptLabel = QStringLiteral("Install Here");
    bool done = false;
    Dialogs::ask(request, nullptr, [&](const DialogAnswer&) { done = true; });
    QFileDialog* panel = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        // Assigned inside the wait, so `panel` afterwards is the very dialog that was seen
        // visible. The cast gives null when no modal widget is active or when it is of another
        // type.
        panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        return panel && panel->isVisible();
    }));
    EXPECT_EQ(panel->windowTitle(), request.title);
    const int screenWidth = panel->screen()->availableGeometry().width();
    // The panel must be wider than its title unless the screen cap gets in the way. On a 1000
    // pixel screen the cap is 900: a 700 pixel title needs more than 700, while a 1200 pixel title
    // needs more than 899, so a panel of exactly 900 passes. The `- 1` is what lets the strict
    // comparison accept the cap itself.
    EXPECT_GT(panel->width(), std::min(panel->fontMetrics().horizontalAdvance(request.title), screenWidth * 9 / 10 - 1));
    // At least 800 pixels, or nine tenths of a small screen: 800 on a 1920 pixel screen, 720 on an
    // 800 pixel one.
    EXPECT_GE(panel->width(), std::min(800, screenWidth * 9 / 10));
    EXPECT_LE(panel->width(), screenWidth);
    panel->reject();
    EXPECT_TRUE(processEventsUntil([&] { return done; }));
}

// The gate's question from a tool call on the pool: the box is open while the main loop
// keeps turning at its own level, and the answer, a stop or the shutdown ends it.
TEST_F(WidgetDialogsTest, TheGatesQuestionNeverNestsTheMainLoop)
{
    const QString command = QStringLiteral("rm -fr ~/x");
    const QString cancelled = QStringLiteral("❌ Safety gate: user cancelled high-risk command");
    const struct {
        const char* name;
        const char* click; // the button the user clicks; none: the run stops or the application quits
        bool stop;
        bool shutdown;
        // `nullopt` means that the command may run; a text is the refusal handed back to the tool
        // call.
        std::optional<QString> expected;
    } cases[] = {
        {"allowed", "Allow", false, false, std::nullopt},
        {"cancelled by the user", "Cancel", false, false, cancelled},
        {"run stopped", nullptr, true, false, cancelled},
        {"application quits", nullptr, false, true, cancelled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CancelToken runStop;
        LoopWatch watch;
        // The gate blocks its pool thread until the question ends, while this thread has to keep
        // handling events for the box to appear at all. The task holds a copy of `runStop` and the
        // test cancels the original, so the stopped case relies on copies sharing one state.
        QFuture<std::optional<QString>> refusal =
            WorkPool::run([command, runStop] { return SafetyGate::gateTerminal(command, std::nullopt, false, &runStop); });
        ASSERT_TRUE(processEventsUntil([] { return openBox() != nullptr; }));
        QPointer<QMessageBox> box = openBox();
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Run high-risk command?"));
        const int ticksWhenShown = watch.ticks;
        // Counted from the moment the box was seen, so earlier ticks prove nothing. Three more, 5
        // ms apart at the least, show that the main thread still serves its timers while the
        // question is open.
        ASSERT_TRUE(processEventsUntil([&] { return watch.ticks >= ticksWhenShown + 3; }));
        EXPECT_FALSE(refusal.isFinished());

        if (c.click)
            answer(box, QString::fromUtf8(c.click));
        if (c.stop)
            runStop.cancel();
        if (c.shutdown)
            Dialogs::beginShutdown();
        // Polled rather than waited for with `result()`, which would block the thread that has to
        // close the box.
        ASSERT_TRUE(processEventsUntil([&] { return refusal.isFinished() && !box; }));
        EXPECT_EQ(refusal.result(), c.expected);
        EXPECT_EQ(watch.deepest, watch.base);
        if (c.shutdown)
            WidgetDialogs::install(); // takes questions again for the next case
    }
}

} // namespace

namespace {

TEST_F(WidgetDialogsTest, FormAnswersItsFieldsInOrderOnlyWhenConfirmed)
{
    // Each field is a label and a preset value; the empty preset of "Issuer" leaves that one to be
    // typed.
    const QList<DialogField> fields{{QStringLiteral("Key ID"), QStringLiteral("ABC")},
                                    {QStringLiteral("Issuer"), QString()},
                                    {QStringLiteral("Path"), QStringLiteral("/tmp/k.p8")}};
    for (const bool confirm : {true, false}) {
        SCOPED_TRACE(confirm ? "Save" : "Cancel");
        DialogRequest request;
        request.kind = DialogRequest::Kind::form;
        request.title = QStringLiteral("Credentials");
        request.message = QStringLiteral("Enter them.");
        request.acceptLabel = QStringLiteral("Save");
        request.fields = fields;
        std::optional<DialogAnswer> answered;
        Dialogs::ask(request, nullptr, [&](const DialogAnswer& a) { answered = a; });
        ASSERT_TRUE(processEventsUntil([] { return openBox() != nullptr; }));
        QMessageBox* box = openBox();
        // A form shows its title twice, as window title and as main text; the request's message
        // goes to the informative text below.
        EXPECT_EQ(shown(box), (QStringList{QStringLiteral("Credentials"), QStringLiteral("Credentials"),
                                           QStringLiteral("Save"), QStringLiteral("Cancel")}));
        EXPECT_EQ(box->informativeText(), QStringLiteral("Enter them."));
        const QList<QLineEdit*> edits = box->findChildren<QLineEdit*>();
        ASSERT_EQ(edits.size(), 3);
        QStringList placeholders;
        for (const QLineEdit* edit : edits)
            placeholders << edit->placeholderText();
        EXPECT_EQ(placeholders, (QStringList{QStringLiteral("Key ID"), QStringLiteral("Issuer"), QStringLiteral("Path")}));
        // Only the middle field is typed into, so the confirmed answer mixes presets with input:
        // "ABC", "issuer-1", "/tmp/k.p8". The rejected form must give an empty list even though
        // this edit was made.
        edits.at(1)->setText(QStringLiteral("issuer-1"));
        answer(box, confirm ? QStringLiteral("Save") : QString());
        ASSERT_TRUE(processEventsUntil([&] { return answered.has_value(); }));
        EXPECT_EQ(answered->accepted, confirm);
        EXPECT_EQ(answered->items, confirm ? (QStringList{QStringLiteral("ABC"), QStringLiteral("issuer-1"),
                                                          QStringLiteral("/tmp/k.p8")})
                                           : QStringList());
        // The answer may come before the box has gone; without this wait the next round could pick
        // up the old one.
        ASSERT_TRUE(processEventsUntil([] { return openBox() == nullptr; }));
    }
}

} // namespace
