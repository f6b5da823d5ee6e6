#pragma once

#include "models/RequestOrigin.h"

#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class CancelToken;

// The user at this machine confirms work that a task from another device asks for (a
// marked tool, a built-in action, a direct answer that changes something) before it
// runs. Work of local origin is never asked about. The question goes to the main thread;
// the asking worker waits for the answer, the answer deadline or its run's stop. Anything
// but "Allow" leaves the work undone and gives a refusal text for the model or the chat.
namespace RemoteWorkConfirmation {

// How long a question waits for the user; unanswered by then, it counts as refused.
inline constexpr std::chrono::seconds kAnswerDeadline{120};

// The work about to run: the tool or action by name, and its main argument (a path, a
// command, a host). Never a secret: callers leave a credential's value out.
struct Work {
    QString what;
    QString subject; // empty when the work has no main argument
};

enum class Answer { allowed, refused, unanswered, cancelled };

// True when work of this origin must be confirmed here first.
bool isNeeded(RequestOrigin origin);

// Asks and waits. Blocking: meant for worker threads (on the main thread only an answer
// given at once counts). The run's `cancel` (may be null) and the application's shutdown
// end the wait as "cancelled".
Answer ask(const Work& work, const CancelToken* cancel, std::chrono::milliseconds deadline = kAnswerDeadline);

// None when the origin needs no confirmation or the user allowed the work; otherwise
// the refusal text.
std::optional<QString> refusalUnlessAllowed(RequestOrigin origin, const Work& work, const CancelToken* cancel);

// The question's title and text, and what a refusal of each kind answers.
QString questionTitle();
QString questionText(const Work& work);
QString refusalText(const Work& work, Answer answer);
// A refusal as the chat's own row (a direct answer that was not allowed): the same words
// without the "Error:" mark, which the chat keeps for failures it deals with quietly and
// draws no row for, so the user sees that nothing ran and why.
QString refusalForChat(const QString& refusal);

// One question as shown: when the asking worker stops waiting before the user answered
// (its run was stopped, the deadline passed, the application quits), the question is
// withdrawn and whatever shows it closes, so no box outlives the work it asks about.
// Main thread only.
class OpenQuestion {
public:
    // `close` runs once when the question is withdrawn (at once when it already is).
    void onWithdrawn(std::function<void()> close);
    void withdraw();

private:
    bool m_withdrawn = false;
    std::function<void()> m_close;
};

// Shows the question on the main thread and calls `reply` once with the user's answer
// (true: allowed); a reply that never comes counts as no answer. `question` tells the box
// when to close unanswered. The views register their box in the ServiceRegistry; with
// none registered the question goes through Dialogs with "Allow" and "Don't Allow".
using Reply = std::function<void(bool allowed)>;
class Asker {
public:
    virtual ~Asker() = default;
    virtual void ask(const QString& title, const QString& text, Reply reply,
                     std::shared_ptr<OpenQuestion> question) = 0;
};

} // namespace RemoteWorkConfirmation
