#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class CancelToken;
class QObject;

// One line of a form: the hint shown while it is empty and the text it starts with.
struct DialogField {
    QString placeholder;
    QString value;
};

// One question to the user, of any kind.
struct DialogRequest {
    enum class Kind { alert, question, openFolder, openFile, openItems, textInput, form };

    Kind kind = Kind::alert;
    QString title;
    QString message;
    // A question's default (first) button; the confirm button of a panel or a text input
    // (the toolkit's own text when empty).
    QString acceptLabel;
    // A question's other button.
    QString otherLabel;
    // The panels' start folder and name filters; whether the item panel takes folders.
    QString startFolder;
    QStringList nameFilters;
    bool allowFolders = false;
    // The text a text input starts with.
    QString defaultValue;
    // A text input whose typed text is not shown (a password).
    bool secret = false;
    // A form's one-line fields, top to bottom; its answer's items are their texts in
    // the same order.
    QList<DialogField> fields;
};

// How a question ended. `accepted` is true for the default button or a confirmed panel or
// text input; `items` holds the chosen paths or the typed text. A question that nobody
// answered (no dialogs, shutdown, a stopped run) is not accepted and `cancelled`.
struct DialogAnswer {
    bool accepted = false;
    QStringList items;
    bool cancelled = false;

    static DialogAnswer negative() { return {false, {}, true}; }
};

// The toolkit behind the questions. The views install a Qt Widgets implementation at
// start; without one (headless runs) every question gets its negative answer. Tests
// install `ScriptedDialogs` from tests/support.
class DialogsImpl {
public:
    using Completion = std::function<void(DialogAnswer answer)>;

    virtual ~DialogsImpl() = default;

    // Runs on the main thread and returns at once: shows the dialog for `request`
    // without waiting for it (never a nested event loop) and calls `done` once, on the
    // main thread, when the user has answered; an implementation that can answer at
    // once may call it before returning. The function returned closes the dialog early,
    // as its negative answer; it is called on the main thread, at most once, and may
    // come after `done`.
    virtual std::function<void()> show(const DialogRequest& request, Completion done) = 0;
};

// Questions to the user: alerts, two-button questions, panels and text inputs. The
// synchronous functions below may be called from any thread: a worker posts the question
// to the main thread and waits for its answer there, while the main event loop keeps
// running. On the main thread (a button handler) they wait in a local event loop; code
// that the main thread runs during an agent run asks through `ask` instead.
namespace Dialogs {

// The toolkit from now on (none: headless). Installing one also takes questions again
// after a shutdown began: each test installs its own.
void install(std::shared_ptr<DialogsImpl> impl);
std::shared_ptr<DialogsImpl> installed();

// Where an alert goes when no implementation is installed (headless runs). The platform
// layer cannot reach the application log, so the application wires it in at start
// (e.g. to StudioLog::warn); until then such alerts go to Qt's warning output.
void setHeadlessAlertLog(std::function<void(const QString& line)> log);

// The application's shutdown has begun: every open question is answered as cancelled
// and its dialog closed, and every later question gets its negative answer at once, so
// that nothing waits on the user while the work pool is drained. Main thread.
void beginShutdown();
bool isShuttingDown();

// Asks without waiting: `done` is called once on the main thread with the answer, unless
// `context` is gone by then. On the main thread the negative answer comes at once (before
// this returns) when nobody can answer. A set `cancel` (may be null) answers the
// question as cancelled and closes its dialog.
void ask(const DialogRequest& request, QObject* context, std::function<void(DialogAnswer)> done,
         const CancelToken* cancel = nullptr);

// Asks and waits for the answer, from any thread; a set `cancel` ends the wait as
// cancelled.
DialogAnswer wait(const DialogRequest& request, const CancelToken* cancel = nullptr);

void alert(const QString& title, const QString& message);
bool question(const QString& title, const QString& message,
              const QString& defaultButton, const QString& otherButton, const CancelToken* cancel = nullptr);
std::optional<QString> openFolder(const QString& title, const QString& startFolder = {},
                                  const QString& acceptLabel = {});
std::optional<QString> openFile(const QString& title, const QString& startFolder = {},
                                const QStringList& nameFilters = {});
QStringList openItems(const QString& title, const QString& acceptLabel, bool allowFolders,
                      const QStringList& nameFilters = {});
// `acceptLabel` names the confirm button (the toolkit's own text when empty).
std::optional<QString> textInput(const QString& title, const QString& message, const QString& defaultValue,
                                 const QString& acceptLabel = {});
// Several labelled one-line fields in one dialog with `acceptLabel` and "Cancel": the
// texts as typed, one per field in order, or none when cancelled.
std::optional<QStringList> form(const QString& title, const QString& message, const QList<DialogField>& fields,
                                const QString& acceptLabel);

// Asks for a new name for the item `current` ("Rename" and "Cancel"): the name typed,
// trimmed of white space and line breaks; none when cancelled or left blank.
std::optional<QString> promptRename(const QString& current);

} // namespace Dialogs
