#include "platform/Dialogs.h"

#include "platform/CancelToken.h"
#include "platform/Text.h"
#include "platform/WorkPool.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

namespace {

// One question on its way to the user and back. The answer is decided once, by the
// dialog, a cancel or the shutdown, whichever comes first; a waiting worker wakes on it.
// Everything else is touched on the main thread only.
struct Pending {
    std::mutex mutex;
    std::condition_variable decided;
    std::optional<DialogAnswer> answer;

    // Main thread only.
    bool settled = false;
    std::function<void()> dismiss;
    std::function<void(const DialogAnswer&)> onAnswer;
    std::optional<CancelToken> cancel;
    int cancelId = 0;

    void decide(const DialogAnswer& value)
    {
        {
            std::lock_guard lock(mutex);
            if (answer)
                return;
            answer = value;
        }
        decided.notify_all();
    }

    DialogAnswer result()
    {
        std::lock_guard lock(mutex);
        return answer.value_or(DialogAnswer::negative());
    }

    bool isDecided()
    {
        std::lock_guard lock(mutex);
        return answer.has_value();
    }
};

// The installed toolkit, the headless alert log, whether shutdown has begun and the
// questions now on screen: one state behind one lock.
struct State {
    std::mutex mutex;
    std::shared_ptr<DialogsImpl> impl;
    std::function<void(const QString&)> headlessLog;
    bool shuttingDown = false;
    std::vector<std::shared_ptr<Pending>> open;
};

State& state()
{
    static State s;
    return s;
}

bool onMainThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

bool nobodyCanAnswer(const std::shared_ptr<DialogsImpl>& impl, const CancelToken* cancel)
{
    return !impl || Dialogs::isShuttingDown() || WorkPool::isShuttingDown() || (cancel && cancel->isCancelled());
}

// Ends a question on the main thread, once: records the answer (the first decided one
// counts), forgets the question, closes its dialog when the end came from outside it
// and reports the answer.
void settle(const std::shared_ptr<Pending>& pending, const DialogAnswer& answer, bool fromOutside)
{
    pending->decide(answer);
    if (pending->settled)
        return;
    pending->settled = true;
    {
        State& s = state();
        std::lock_guard lock(s.mutex);
        s.open.erase(std::remove(s.open.begin(), s.open.end(), pending), s.open.end());
    }
    if (pending->cancel)
        pending->cancel->removeCallback(pending->cancelId);
    const std::function<void()> dismiss = std::exchange(pending->dismiss, {});
    if (fromOutside && dismiss)
        dismiss();
    if (pending->onAnswer)
        pending->onAnswer(pending->result());
}

// Called from any thread: the question ends as cancelled at once for a waiting worker,
// and its dialog closes as soon as the main thread gets to it.
void cancelFromAnyThread(const std::shared_ptr<Pending>& pending)
{
    pending->decide(DialogAnswer::negative());
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [pending] { settle(pending, DialogAnswer::negative(), true); }, Qt::QueuedConnection);
}

// Main thread: shows the question, or answers it negatively when nobody can answer now.
void present(const std::shared_ptr<DialogsImpl>& impl, const DialogRequest& request,
             const std::shared_ptr<Pending>& pending, const CancelToken* cancel)
{
    if (nobodyCanAnswer(impl, cancel) || pending->isDecided()) {
        settle(pending, DialogAnswer::negative(), false);
        return;
    }
    {
        State& s = state();
        std::lock_guard lock(s.mutex);
        s.open.push_back(pending);
    }
    if (cancel) {
        pending->cancel = *cancel;
        pending->cancelId = pending->cancel->onCancel([pending] { cancelFromAnyThread(pending); });
    }
    std::function<void()> dismiss
        = impl->show(request, [pending](const DialogAnswer& answer) { settle(pending, answer, false); });
    if (!pending->settled)
        pending->dismiss = std::move(dismiss);
}

} // namespace

namespace Dialogs {

void install(std::shared_ptr<DialogsImpl> impl)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.impl = std::move(impl);
    s.shuttingDown = false;
}

std::shared_ptr<DialogsImpl> installed()
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.impl;
}

void setHeadlessAlertLog(std::function<void(const QString& line)> log)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.headlessLog = std::move(log);
}

void beginShutdown()
{
    std::vector<std::shared_ptr<Pending>> open;
    {
        State& s = state();
        std::lock_guard lock(s.mutex);
        s.shuttingDown = true;
        open = s.open;
    }
    for (const std::shared_ptr<Pending>& pending : open)
        settle(pending, DialogAnswer::negative(), true);
}

bool isShuttingDown()
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.shuttingDown;
}

void ask(const DialogRequest& request, QObject* context, std::function<void(DialogAnswer)> done,
         const CancelToken* cancel)
{
    auto pending = std::make_shared<Pending>();
    pending->onAnswer = [guard = QPointer<QObject>(context), guarded = context != nullptr,
                         done = std::move(done)](const DialogAnswer& answer) {
        if (guarded && !guard)
            return;
        if (done)
            done(answer);
    };
    if (onMainThread()) {
        present(installed(), request, pending, cancel);
        return;
    }
    std::optional<CancelToken> token;
    if (cancel)
        token = *cancel;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [impl = installed(), request, pending, token] { present(impl, request, pending, token ? &*token : nullptr); },
        Qt::QueuedConnection);
}

DialogAnswer wait(const DialogRequest& request, const CancelToken* cancel)
{
    const std::shared_ptr<DialogsImpl> impl = installed();
    if (nobodyCanAnswer(impl, cancel))
        return DialogAnswer::negative();
    auto pending = std::make_shared<Pending>();

    if (onMainThread()) {
        // A button handler that wants its answer in place: it waits in a local loop
        // while the dialog is open.
        std::optional<QEventLoop> loop;
        pending->onAnswer = [&loop](const DialogAnswer&) {
            if (loop)
                loop->quit();
        };
        present(impl, request, pending, cancel);
        if (!pending->settled && QCoreApplication::instance()) {
            loop.emplace();
            loop->exec();
        }
        pending->onAnswer = nullptr;
        return pending->result();
    }

    // A worker posts the question and sleeps until the answer, its cancel or the
    // shutdown of the pool it runs on.
    const CancelCallbackScope stop(cancel, [pending] { cancelFromAnyThread(pending); });
    const CancelCallbackScope shutdown(&WorkPool::shutdownToken(), [pending] { cancelFromAnyThread(pending); });
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [impl, request, pending] { present(impl, request, pending, nullptr); },
        Qt::QueuedConnection);
    std::unique_lock lock(pending->mutex);
    pending->decided.wait(lock, [&pending] { return pending->answer.has_value(); });
    return *pending->answer;
}

void alert(const QString& title, const QString& message)
{
    if (!installed()) {
        // Headless: nobody can see an alert, so it goes to the log instead.
        const QString line = QStringLiteral("Alert: %1: %2").arg(title, message);
        std::function<void(const QString&)> log;
        {
            State& s = state();
            std::lock_guard lock(s.mutex);
            log = s.headlessLog;
        }
        if (log)
            log(line);
        else
            qWarning("%s", qPrintable(line));
        return;
    }
    DialogRequest request;
    request.kind = DialogRequest::Kind::alert;
    request.title = title;
    request.message = message;
    wait(request);
}

bool question(const QString& title, const QString& message, const QString& defaultButton,
              const QString& otherButton, const CancelToken* cancel)
{
    DialogRequest request;
    request.kind = DialogRequest::Kind::question;
    request.title = title;
    request.message = message;
    request.acceptLabel = defaultButton;
    request.otherLabel = otherButton;
    return wait(request, cancel).accepted;
}

namespace {

std::optional<QString> firstItem(const DialogAnswer& answer)
{
    if (!answer.accepted || answer.items.isEmpty())
        return std::nullopt;
    return answer.items.constFirst();
}

} // namespace

std::optional<QString> openFolder(const QString& title, const QString& startFolder, const QString& acceptLabel)
{
    DialogRequest request;
    request.kind = DialogRequest::Kind::openFolder;
    request.title = title;
    request.startFolder = startFolder;
    request.acceptLabel = acceptLabel;
    return firstItem(wait(request));
}

std::optional<QString> openFile(const QString& title, const QString& startFolder, const QStringList& nameFilters)
{
    DialogRequest request;
    request.kind = DialogRequest::Kind::openFile;
    request.title = title;
    request.startFolder = startFolder;
    request.nameFilters = nameFilters;
    return firstItem(wait(request));
}

QStringList openItems(const QString& title, const QString& acceptLabel, bool allowFolders,
                      const QStringList& nameFilters)
{
    DialogRequest request;
    request.kind = DialogRequest::Kind::openItems;
    request.title = title;
    request.acceptLabel = acceptLabel;
    request.allowFolders = allowFolders;
    request.nameFilters = nameFilters;
    const DialogAnswer answer = wait(request);
    return answer.accepted ? answer.items : QStringList();
}

std::optional<QString> textInput(const QString& title, const QString& message, const QString& defaultValue,
                                 const QString& acceptLabel)
{
    DialogRequest request;
    request.kind = DialogRequest::Kind::textInput;
    request.title = title;
    request.message = message;
    request.defaultValue = defaultValue;
    request.acceptLabel = acceptLabel;
    return firstItem(wait(request));
}

std::optional<QStringList> form(const QString& title, const QString& message, const QList<DialogField>& fields,
                                const QString& acceptLabel)
{
    DialogRequest request;
    request.kind = DialogRequest::Kind::form;
    request.title = title;
    request.message = message;
    request.fields = fields;
    request.acceptLabel = acceptLabel;
    const DialogAnswer answer = wait(request);
    // An answer that does not fill every field is no answer to this form.
    if (!answer.accepted || answer.items.size() != fields.size())
        return std::nullopt;
    return answer.items;
}

std::optional<QString> promptRename(const QString& current)
{
    const QString rename = QStringLiteral("Rename");
    DialogRequest request;
    request.kind = DialogRequest::Kind::textInput;
    request.title = rename;
    request.message = current;
    request.defaultValue = current;
    request.acceptLabel = rename;
    const std::optional<QString> typed = firstItem(wait(request));
    if (!typed)
        return std::nullopt;
    const QString name = Text::trimmed(*typed);
    return name.isEmpty() ? std::nullopt : std::optional<QString>(name);
}

} // namespace Dialogs
