/*
 * Classifies a chat text by comparing a trimmed, lower-cased copy with fixed phrase tables. The
 * list, add, delete, cancel and run rules look at the start of the text, the priority rule looks
 * anywhere in it, and the send rule looks at its end. Task references are cut from the lower-cased
 * copy, while an added title and a text sent by its ending come from the copy that keeps the
 * user's letter case. The rules run in a fixed order and return at the first success, so moving
 * one changes what the later ones get to see. No state is kept between calls.
 */
#include "services/jobs/TaskQueueIntentParser.h"

#include "platform/Text.h"

#include <QLatin1StringView>
#include <array>

namespace TaskQueueIntentParser {

namespace {

using QueuePhrase = QLatin1StringView;

// The phrases in all these tables must be lower case, since they are compared with lower-cased
// text.
constexpr std::array<QueuePhrase, 4> kQueueListPrefixes{QueuePhrase("list tasks"), QueuePhrase("show tasks"),
                                                        QueuePhrase("what tasks"), QueuePhrase("task queue")};
// None of these phrases is the start of another, so at most one of them can lead a text and their
// order does not matter.
constexpr std::array<QueuePhrase, 8> kQueueAddPrefixes{
    QueuePhrase("add task"),     QueuePhrase("add a task"),   QueuePhrase("queue task"),       QueuePhrase("queue a task"),
    QueuePhrase("new task"),     QueuePhrase("add to queue"), QueuePhrase("add to the queue"), QueuePhrase("enqueue"),
};
constexpr std::array<QueuePhrase, 3> kQueueDeletePrefixes{QueuePhrase("delete task"), QueuePhrase("remove task"),
                                                          QueuePhrase("clear task")};
constexpr std::array<QueuePhrase, 4> kQueueCancelPrefixes{QueuePhrase("cancel task"), QueuePhrase("cancel the task"),
                                                          QueuePhrase("stop task"), QueuePhrase("abort task")};
constexpr std::array<QueuePhrase, 4> kQueueRunPrefixes{QueuePhrase("run task"), QueuePhrase("start task"),
                                                       QueuePhrase("execute task"), QueuePhrase("go ahead")};

struct QueuePriorityPhrase {
    QueuePhrase phrase;
    UserTaskPriority priority;
};
// The order of the entries decides, not the position in the text: "low priority, no, high
// priority" gives high, because the high entries are tried first.
constexpr std::array<QueuePriorityPhrase, 8> kQueuePriorityPhrases{{
    {QueuePhrase("high priority"), UserTaskPriority::high},
    {QueuePhrase("priority high"), UserTaskPriority::high},
    {QueuePhrase("make it high"), UserTaskPriority::high},
    {QueuePhrase("low priority"), UserTaskPriority::low},
    {QueuePhrase("priority low"), UserTaskPriority::low},
    {QueuePhrase("make it low"), UserTaskPriority::low},
    {QueuePhrase("normal priority"), UserTaskPriority::normal},
    {QueuePhrase("priority normal"), UserTaskPriority::normal},
}};

// The longer phrases go first so that "with" does not stay behind in a title.
constexpr std::array<QueuePhrase, 9> kQueueStrippedPriorityPhrases{
    QueuePhrase("with high priority"), QueuePhrase("with normal priority"), QueuePhrase("with low priority"),
    QueuePhrase("high priority"),      QueuePhrase("normal priority"),      QueuePhrase("low priority"),
    QueuePhrase("priority high"),      QueuePhrase("priority normal"),      QueuePhrase("priority low"),
};

// The first phrase of the list that `lower` starts with.
template <std::size_t N>
std::optional<QueuePhrase> queueLeadingPhrase(const QString& lower, const std::array<QueuePhrase, N>& phrases)
{
    for (const QueuePhrase phrase : phrases) {
        if (lower.startsWith(phrase))
            return phrase;
    }
    return std::nullopt;
}

std::optional<UserTaskPriority> queuePriorityIn(const QString& lower)
{
    for (const QueuePriorityPhrase& entry : kQueuePriorityPhrases) {
        if (lower.contains(entry.phrase))
            return entry.priority;
    }
    return std::nullopt;
}

// Removes every occurrence of the phrases in any letter case: "Fix login with High Priority"
// becomes "Fix login".
QString queueStripPriority(QString text)
{
    for (const QueuePhrase phrase : kQueueStrippedPriorityPhrases)
        text.remove(phrase, Qt::CaseInsensitive);
    return Text::trimmed(text);
}

// Blank text counts as naming no task, so a reference that is present is never empty.
std::optional<QString> queueReference(const QString& text)
{
    const QString trimmed = Text::trimmed(text);
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

// The rest of the lower-cased text after its leading phrase, or none when no phrase leads.
template <std::size_t N>
std::optional<std::optional<QString>> queueReferenceAfter(const QString& lower, const std::array<QueuePhrase, N>& phrases)
{
    const std::optional<QueuePhrase> phrase = queueLeadingPhrase(lower, phrases);
    // An empty outer optional means that no phrase leads, and the caller goes on to its next rule.
    if (!phrase)
        return std::nullopt;
    // The outer optional is set from here on, even if the inner one is empty: "delete task" alone
    // is still a delete request, just one that names no task.
    return queueReference(lower.mid(phrase->size()));
}

} // namespace

TaskQueueIntent parse(const QString& text)
{
    const QString trimmed = Text::trimmed(text);
    if (trimmed.isEmpty())
        return TaskQueueIntent::makeNone();
    const QString lower = trimmed.toLower();

    if (queueLeadingPhrase(lower, kQueueListPrefixes))
        return TaskQueueIntent::makeList();

    // The title keeps the user's letter case; the phrase is dropped by its length in
    // characters, which lower-casing can change in code units.
    for (const QueuePhrase phrase : kQueueAddPrefixes) {
        if (!lower.startsWith(phrase))
            continue;
        const QString rest = Text::trimmed(Text::dropFirst(trimmed, phrase.size()));
        // The priority has to be read before the next step strips its words from the title.
        const std::optional<UserTaskPriority> priority = queuePriorityIn(rest.toLower());
        const QString title = queueStripPriority(rest);
        // With no title left, no add request is made and the later rules get their turn. A bare
        // "add task" matches none of them and ends as none.
        if (!title.isEmpty())
            return TaskQueueIntent::makeAdd(title, priority.value_or(UserTaskPriority::normal));
    }

    if (const auto reference = queueReferenceAfter(lower, kQueueDeletePrefixes))
        return TaskQueueIntent::makeDelete(*reference);
    if (const auto reference = queueReferenceAfter(lower, kQueueCancelPrefixes))
        return TaskQueueIntent::makeCancel(*reference);

    // Stands after the add, delete and cancel rules, because this one matches anywhere in the text
    // and would otherwise claim "add task fix login high priority".
    if (const std::optional<UserTaskPriority> priority = queuePriorityIn(lower);
        priority && (lower.contains(QueuePhrase("priority")) || lower.contains(QueuePhrase("make it")))) {
        const QString word = toRaw(*priority);
        QString reference = lower;
        // The longest form goes first. "make it high priority" then leaves nothing, which means no
        // reference; removing "high priority" first would leave "make it" behind as one. In the
        // same way "login bug priority low" leaves "login bug".
        reference.remove(QStringLiteral("make it ") + word + QStringLiteral(" priority"));
        reference.remove(word + QStringLiteral(" priority"));
        reference.remove(QStringLiteral("priority ") + word);
        return TaskQueueIntent::makeSetPriority(queueReference(reference), *priority);
    }

    // Both levels are tested: a phrase has to lead and some text has to follow it. A bare "go
    // ahead" therefore submits nothing.
    if (const auto rest = queueReferenceAfter(lower, kQueueRunPrefixes); rest && *rest)
        return TaskQueueIntent::makeSubmit(**rest);

    // The leading blank in each ending demands a word before it, so "send it" alone is not taken
    // as a request. "Fix Login send it" submits "Fix Login".
    if (lower.endsWith(QueuePhrase(" send it")) || lower.endsWith(QueuePhrase(" and send"))) {
        QString payload = trimmed;
        payload.remove(QueuePhrase(" send it"), Qt::CaseInsensitive);
        payload.remove(QueuePhrase(" and send"), Qt::CaseInsensitive);
        payload = Text::trimmed(payload);
        if (!payload.isEmpty())
            return TaskQueueIntent::makeSubmit(payload);
    }
    return TaskQueueIntent::makeNone();
}

} // namespace TaskQueueIntentParser
