/*
 * Puts a yes-or-no question to the user on the main thread while the asking worker blocks, and
 * turns every outcome but consent into a refusal text. refusalUnlessAllowed() filters by origin,
 * waits in ask() and words the result with refusalText(). Inside ask() the user's reply, the run's
 * stop, the shutdown and the deadline race to fill one shared Pending, and the first one in
 * settles it. An OpenQuestion travels along with the question so that the box can be closed once
 * nobody waits; after a queued question it is touched from the main thread only.
 */
#include "services/foundation/RemoteWorkConfirmation.h"

#include "platform/CancelToken.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Text.h"
#include "platform/WorkPool.h"
#include "services/foundation/SecretRedactor.h"
#include "platform/ServiceRegistry.h"

#include <QCoreApplication>
#include <QThread>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>

namespace RemoteWorkConfirmation {

namespace {

// Applied after redaction, so a secret that straddles the cut is still whole when the redactor
// reads it.
constexpr qsizetype kSubjectLength = 200;

// Main thread: the registered box, or Dialogs' question.
void askUser(const QString& title, const QString& text, const Reply& reply,
             const std::shared_ptr<OpenQuestion>& question)
{
    // A registered box may return at once and reply later. The Dialogs path below has its result
    // as a value, so there the reply has run before askUser() returns.
    if (const std::shared_ptr<Asker> asker = ServiceRegistry::get<Asker>()) {
        asker->ask(title, text, reply, question);
        return;
    }
    reply(Dialogs::question(title, text, QStringLiteral("Allow"), QStringLiteral("Don't Allow")));
}

// One question's outcome, shared by the waiting thread, the main thread's reply, the
// deadline timer and the cancel callback; the first of them decides.
struct Pending {
    std::mutex mutex;
    std::condition_variable decided;
    std::optional<Answer> answer;

    void decide(Answer value)
    {
        {
            std::lock_guard lock(mutex);
            // Later calls change nothing: if the deadline has stored "unanswered", a click on
            // "Allow" a moment after is dropped.
            if (!answer)
                answer = value;
        }
        // Notified after the lock is released, so the woken worker does not run straight into a
        // mutex still held here.
        decided.notify_all();
    }
};

// For example, "delete" with the subject "/tmp/a" gives "delete (/tmp/a)"; without a subject no
// empty brackets appear.
QString describe(const Work& work)
{
    if (work.subject.isEmpty())
        return work.what;
    return work.what + QStringLiteral(" (") + work.subject + QLatin1Char(')');
}

} // namespace

bool isNeeded(RequestOrigin origin)
{
    return origin == RequestOrigin::remoteTask;
}

Answer ask(const Work& work, const CancelToken* cancel, std::chrono::milliseconds deadline)
{
    // A run already stopped, or an application on its way out, gets its answer before any box is
    // shown.
    if ((cancel && cancel->isCancelled()) || WorkPool::isShuttingDown())
        return Answer::cancelled;
    // Shared, because a reply can arrive after ask() has returned; the copies held by the
    // callbacks keep the mutex and the answer alive until then.
    auto pending = std::make_shared<Pending>();
    const Reply reply = [pending](bool allowed) { pending->decide(allowed ? Answer::allowed : Answer::refused); };
    const QString title = questionTitle();
    const QString text = questionText(work);

    auto question = std::make_shared<OpenQuestion>();

    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        // The main thread cannot wait: only an answer given at once counts, and a box
        // still open afterwards would ask for nothing.
        askUser(title, text, reply, question);
        // Does nothing when the reply came during askUser(); otherwise it closes the matter, and a
        // later reply is ignored. From here on the answer is set and no longer changes, so it is
        // read without the lock.
        pending->decide(Answer::unanswered);
        if (*pending->answer == Answer::unanswered)
            question->withdraw();
        return *pending->answer;
    }

    const CancelCallbackScope stop(cancel, [pending] { pending->decide(Answer::cancelled); });
    // Shutdown waits for the pool, so it ends an open question too.
    const CancelCallbackScope shutdown(&WorkPool::shutdownToken(), [pending] { pending->decide(Answer::cancelled); });
    // The deadline counts from here and not from the moment the box appears, so time the question
    // spends queued behind other main thread work is part of it.
    const std::shared_ptr<void> timer
        = Clock::shared().singleShot(deadline, nullptr, [pending] { pending->decide(Answer::unanswered); });
    // Posted with the application object as context, so the question runs in the main thread's
    // event loop while this thread goes on to wait.
    QMetaObject::invokeMethod(app, [title, text, reply, question] { askUser(title, text, reply, question); },
                              Qt::QueuedConnection);

    Answer answer = Answer::unanswered;
    {
        std::unique_lock lock(pending->mutex);
        // The predicate covers an answer that came before the wait began, whose notification would
        // otherwise be missed, as well as spurious wake-ups.
        pending->decided.wait(lock, [&pending] { return pending->answer.has_value(); });
        answer = *pending->answer;
    }
    // Nobody waits for the user any more: the box goes. Queued after the question itself,
    // so it finds the box that question opened.
    if (answer == Answer::unanswered || answer == Answer::cancelled)
        QMetaObject::invokeMethod(app, [question] { question->withdraw(); }, Qt::QueuedConnection);
    return answer;
}

void OpenQuestion::onWithdrawn(std::function<void()> close)
{
    // The question can be withdrawn before the box registers its closer; the closer then runs
    // right here instead of being stored for a withdrawal that is already over.
    if (m_withdrawn) {
        if (close)
            close();
        return;
    }
    m_close = std::move(close);
}

void OpenQuestion::withdraw()
{
    if (m_withdrawn)
        return;
    // Set before the closer runs, so a closer that leads back into withdraw() returns at once. The
    // exchange empties the member, which also lets go of whatever the closer captured.
    m_withdrawn = true;
    if (std::function<void()> close = std::exchange(m_close, {}))
        close();
}

std::optional<QString> refusalUnlessAllowed(RequestOrigin origin, const Work& work, const CancelToken* cancel)
{
    if (!isNeeded(origin))
        return std::nullopt;
    // Blocks for up to the default deadline of 120 seconds; work of any other origin has returned
    // above without waiting.
    const Answer answer = ask(work, cancel);
    if (answer == Answer::allowed)
        return std::nullopt;
    return refusalText(work, answer);
}

QString questionTitle()
{
    return QStringLiteral("Allow a task from another device?");
}

QString questionText(const Work& work)
{
    QString text = QStringLiteral("A task sent from another device through the cloud chat sync wants to run on this "
                                  "computer:\n\n")
        + work.what;
    if (!work.subject.isEmpty())
        text += QStringLiteral("\n") + Text::prefix(SecretRedactor::redact(work.subject), kSubjectLength);
    return text;
}

QString refusalText(const Work& work, Answer answer)
{
    const QString what = describe({work.what, Text::prefix(SecretRedactor::redact(work.subject), kSubjectLength)});
    // Each refusal opens with "Error: not run", the mark refusalForChat() looks for, so the two
    // must change together. "allowed" has no refusal and falls through to the null string.
    switch (answer) {
    case Answer::refused:
        return QStringLiteral("Error: not run — the user at this computer did not allow ") + what
            + QStringLiteral(" for a task from another device.");
    case Answer::unanswered:
        return QStringLiteral("Error: not run — nobody at this computer allowed ") + what
            + QStringLiteral(" for a task from another device in time.");
    case Answer::cancelled:
        return QStringLiteral("Error: not run — the task was stopped while ") + what
            + QStringLiteral(" waited for the user at this computer.");
    case Answer::allowed:
        break;
    }
    return QString();
}

QString refusalForChat(const QString& refusal)
{
    static const QString mark = QStringLiteral("Error: not run");
    if (!refusal.startsWith(mark))
        return refusal;
    // "Error: not run — nobody at…" becomes "⛔ Not run — nobody at…"; a text without the mark was
    // returned unchanged above.
    return QStringLiteral("⛔ Not run") + refusal.mid(mark.size());
}

} // namespace RemoteWorkConfirmation
