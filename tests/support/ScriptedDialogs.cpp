/*
 * Answers dialogs from per-kind queues that a test fills beforehand, recording each request before
 * its answer is taken. A request arriving through show() is normally passed to the base class;
 * while answers are held, a question is parked with its completion instead, until the test answers
 * it or the caller closes it. One mutex guards the queues, the defaults, the record and the parked
 * questions. It is not recursive, so completions run only after it is released.
 */
#include "support/ScriptedDialogs.h"

// The previous dialogs are read in the initialiser list, before the body replaces them; the
// destructor needs that value. Nested scopes must therefore end in reverse order, as local
// variables do.
ScriptedDialogs::Scope::Scope()
    : m_dialogs(std::make_shared<ScriptedDialogs>())
    , m_previous(Dialogs::installed())
{
    Dialogs::install(m_dialogs);
}

ScriptedDialogs::Scope::~Scope()
{
    Dialogs::install(m_previous);
}

// Takes the oldest queued answer, else a copy of the fallback. The caller must already hold the
// mutex. With one true queued and a default of false, the first question gets true and the second
// false.
template <typename T>
T ScriptedDialogs::next(std::deque<T>& queue, const T& fallback)
{
    if (queue.empty())
        return fallback;
    T answer = std::move(queue.front());
    queue.pop_front();
    return answer;
}

void ScriptedDialogs::answerQuestion(bool answer)
{
    std::lock_guard lock(m_mutex);
    m_questionAnswers.push_back(answer);
}

void ScriptedDialogs::answerOpenFolder(std::optional<QString> answer)
{
    std::lock_guard lock(m_mutex);
    m_folderAnswers.push_back(std::move(answer));
}

void ScriptedDialogs::answerOpenFile(std::optional<QString> answer)
{
    std::lock_guard lock(m_mutex);
    m_fileAnswers.push_back(std::move(answer));
}

void ScriptedDialogs::answerTextInput(std::optional<QString> answer)
{
    std::lock_guard lock(m_mutex);
    m_textAnswers.push_back(std::move(answer));
}

void ScriptedDialogs::answerForm(std::optional<QStringList> answer)
{
    std::lock_guard lock(m_mutex);
    m_formAnswers.push_back(std::move(answer));
}

void ScriptedDialogs::setDefaultQuestionAnswer(bool answer)
{
    std::lock_guard lock(m_mutex);
    m_defaultQuestion = answer;
}

void ScriptedDialogs::setDefaultOpenFolderAnswer(std::optional<QString> answer)
{
    std::lock_guard lock(m_mutex);
    m_defaultFolder = std::move(answer);
}

void ScriptedDialogs::setDefaultOpenFileAnswer(std::optional<QString> answer)
{
    std::lock_guard lock(m_mutex);
    m_defaultFile = std::move(answer);
}

// Affects later requests only: questions already parked stay open when holding is switched off,
// and still need an answer or a close.
void ScriptedDialogs::holdAnswers(bool hold)
{
    std::lock_guard lock(m_mutex);
    m_hold = hold;
}

int ScriptedDialogs::openCount() const
{
    std::lock_guard lock(m_mutex);
    return int(m_open.size());
}

void ScriptedDialogs::answerOpen(const DialogAnswer& answer)
{
    Completion done;
    {
        std::lock_guard lock(m_mutex);
        if (m_open.empty())
            return;
        // Moved out under the lock but called after it, because a completion may open another
        // dialog or read the record, which would lock the same mutex again. Removing the entry
        // first also means it cannot be answered twice.
        done = std::move(m_open.front().second);
        m_open.pop_front();
    }
    done(answer);
}

int ScriptedDialogs::closedFromOutside() const
{
    std::lock_guard lock(m_mutex);
    return m_closedFromOutside;
}

std::function<void()> ScriptedDialogs::show(const DialogRequest& request, Completion done)
{
    {
        std::lock_guard lock(m_mutex);
        // Other kinds of request are not parked, even while answers are held.
        if (m_hold && request.kind == DialogRequest::Kind::question) {
            m_asked << Asked{Kind::Question, request.title, request.message,
                             {request.acceptLabel, request.otherLabel}, {}, {}, {}, {}};
            // The id lets the closer find its own entry after others were answered and the
            // positions shifted.
            const int id = m_nextOpenId++;
            // The closer returned below holds a plain pointer to this object, so it must not be
            // called once the dialogs are gone.
            m_open.emplace_back(id, std::move(done));
            // Closing from outside answers negatively, as a dialog's window closing would.
            return [this, id] {
                Completion closed;
                {
                    std::lock_guard lock(m_mutex);
                    for (auto it = m_open.begin(); it != m_open.end(); ++it)
                        if (it->first == id) {
                            closed = std::move(it->second);
                            m_open.erase(it);
                            ++m_closedFromOutside;
                            break;
                        }
                }
                // Empty when the question was answered or closed before, so a late or repeated
                // close does nothing and is not counted.
                if (closed)
                    closed({});
            };
        }
    }
    // The lock's block has ended here, so the overrides below can take the mutex themselves.
    return AnsweringDialogs::show(request, std::move(done));
}

QList<ScriptedDialogs::Asked> ScriptedDialogs::asked() const
{
    std::lock_guard lock(m_mutex);
    return m_asked;
}

QList<ScriptedDialogs::Asked> ScriptedDialogs::asked(Kind kind) const
{
    QList<Asked> matching;
    // Loops over the copy the other overload returns, which does its own locking; holding the
    // mutex here would deadlock.
    for (const Asked& a : asked())
        if (a.kind == kind)
            matching << a;
    return matching;
}

void ScriptedDialogs::clearAsked()
{
    std::lock_guard lock(m_mutex);
    m_asked.clear();
}

void ScriptedDialogs::alert(const QString& title, const QString& message)
{
    std::lock_guard lock(m_mutex);
    m_asked << Asked{Kind::Alert, title, message, {}, {}, {}, {}, {}};
}

// Does not look at the hold flag: a direct call gets its answer at once, since only show() parks
// questions.
bool ScriptedDialogs::question(const QString& title, const QString& message, const QString& defaultButton,
                               const QString& otherButton)
{
    std::lock_guard lock(m_mutex);
    m_asked << Asked{Kind::Question, title, message, {defaultButton, otherButton}, {}, {}, {}, {}};
    return next(m_questionAnswers, m_defaultQuestion);
}

std::optional<QString> ScriptedDialogs::openFolder(const QString& title, const QString& startFolder,
                                                   const QString& acceptLabel)
{
    std::lock_guard lock(m_mutex);
    // An empty label is recorded as no button at all, not as a button with an empty name.
    const QStringList buttons = acceptLabel.isEmpty() ? QStringList() : QStringList{acceptLabel};
    m_asked << Asked{Kind::OpenFolder, title, {}, buttons, startFolder, {}, {}, {}};
    return next(m_folderAnswers, m_defaultFolder);
}

std::optional<QString> ScriptedDialogs::openFile(const QString& title, const QString& startFolder,
                                                 const QStringList& nameFilters)
{
    std::lock_guard lock(m_mutex);
    m_asked << Asked{Kind::OpenFile, title, {}, {}, startFolder, nameFilters, {}, {}};
    return next(m_fileAnswers, m_defaultFile);
}

std::optional<QString> ScriptedDialogs::textInput(const QString& title, const QString& message,
                                                  const QString& defaultValue)
{
    // No lock here, because the labelled version takes it. The empty label makes the record show
    // no button.
    return labelledTextInput(title, message, defaultValue, QString());
}

std::optional<QString> ScriptedDialogs::labelledTextInput(const QString& title, const QString& message,
                                                          const QString& defaultValue, const QString& acceptLabel)
{
    std::lock_guard lock(m_mutex);
    const QStringList buttons = acceptLabel.isEmpty() ? QStringList() : QStringList{acceptLabel};
    m_asked << Asked{Kind::TextInput, title, message, buttons, {}, {}, {}, {defaultValue}};
    // An empty optional in the queue is a scripted cancel; an empty queue gives the same result.
    return next(m_textAnswers, std::optional<QString>());
}

std::optional<QStringList> ScriptedDialogs::form(const QString& title, const QString& message,
                                                 const QList<DialogField>& fields, const QString& acceptLabel)
{
    std::lock_guard lock(m_mutex);
    QStringList placeholders;
    QStringList values;
    // Both lists get one entry per field, so the same index in each belongs to the same field.
    for (const DialogField& field : fields) {
        placeholders << field.placeholder;
        values << field.value;
    }
    m_asked << Asked{Kind::Form, title, message, {acceptLabel}, {}, {}, placeholders, values};
    return next(m_formAnswers, std::optional<QStringList>());
}
