#include "views/chat/ChatFailureWatch.h"

#include "platform/WorkPool.h"
#include "services/projects/SilentFixEngine.h"

namespace {

void runSilentFixOnPool(const QString& errorDetail, const QString& projectRoot)
{
    // The repairs may build or launch a project: never on the main thread.
    // Its result is not wanted: the repair shows through the engine's state if at all.
    static_cast<void>(WorkPool::run(
        [errorDetail, projectRoot] { SilentFixEngine::shared().attemptAutoFix(errorDetail, projectRoot); }));
}

} // namespace

ChatFailureWatch::ChatFailureWatch() : ChatFailureWatch(runSilentFixOnPool) {}

ChatFailureWatch::ChatFailureWatch(Fixer fixer) : m_fixer(std::move(fixer)) {}

bool ChatFailureWatch::readsAsFailure(const ChatMessage& message)
{
    if (message.role != ChatMessageRole::assistant)
        return false;
    return message.failure == ChatFailureKind::quiet || saysFailure(message.text);
}

bool ChatFailureWatch::saysFailure(const QString& text)
{
    // Each reply is read as it comes (a restored chat's thousands at once), so nothing is
    // copied and the text is passed over once: at each "does", in any case, the four
    // endings are tried, the apostrophe typed or typographic. These are the words of the
    // model, or of a program's output a reply quotes: text from outside, which has no kind.
    if (text.startsWith(QLatin1String("error"), Qt::CaseInsensitive))
        return true;
    static constexpr QStringView does = u"does";
    static constexpr QStringView endings[] = {u"n't exist", u"n\u2019t exist", u"n\u2018t exist", u" not exist"};
    for (qsizetype at = text.indexOf(does, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(does, at + does.size(), Qt::CaseInsensitive)) {
        const QStringView rest = QStringView(text).sliced(at + does.size());
        for (const QStringView ending : endings) {
            if (rest.startsWith(ending, Qt::CaseInsensitive))
                return true;
        }
    }
    return false;
}

std::optional<QString> ChatFailureWatch::newestFailure(const QList<ChatMessage>& messages, const QString& statusLine,
                                                       StatusKind statusKind)
{
    for (auto it = messages.crbegin(); it != messages.crend(); ++it) {
        if (readsAsFailure(*it))
            return it->text;
    }
    return statusFailure(statusLine, statusKind);
}

std::optional<QString> ChatFailureWatch::statusFailure(const QString& statusLine, StatusKind statusKind)
{
    // Whoever posted the line said whether it reports a failure; its words are DUZIVE's own.
    if (statusKind == StatusKind::failed)
        return statusLine;
    return std::nullopt;
}

void ChatFailureWatch::observe(const QList<ChatMessage>& messages, const QString& statusLine, StatusKind statusKind,
                               const QString& projectRoot)
{
    const std::optional<qsizetype> reply = m_scan.newestFailingReply(messages);
    const std::optional<QString> failure = reply ? std::optional<QString>(messages.at(*reply).text)
                                                 : statusFailure(statusLine, statusKind);
    if (!failure || !m_fixer)
        return;
    // The folder first, then a separator no path holds: the pair is one key.
    const QString key = projectRoot + QChar(u'\0') + *failure;
    if (m_seen.contains(key))
        return;
    m_seen.insert(key);
    m_seenOrder.append(key);
    if (m_seenOrder.size() > kRememberedFailures)
        m_seen.remove(m_seenOrder.takeFirst());
    m_fixer(*failure, projectRoot);
}
