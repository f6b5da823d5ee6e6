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

bool ChatFailureWatch::readsAsFailure(const QString& text)
{
    // Every reply of the chat is read again at each change, so nothing is copied: the
    // words are compared in any case, the apostrophe typed or typographic.
    if (text.startsWith(QLatin1String("Error:")) || text.startsWith(QLatin1String("error"), Qt::CaseInsensitive))
        return true;
    for (const QStringView words : {QStringView(u"doesn't exist"), QStringView(u"doesn\u2019t exist"),
                                    QStringView(u"doesn\u2018t exist"), QStringView(u"does not exist")}) {
        if (text.contains(words, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

std::optional<QString> ChatFailureWatch::newestFailure(const QList<ChatMessage>& messages, const QString& statusLine)
{
    for (auto it = messages.crbegin(); it != messages.crend(); ++it) {
        if (it->role == ChatMessageRole::assistant && readsAsFailure(it->text))
            return it->text;
    }
    return statusFailure(statusLine);
}

std::optional<QString> ChatFailureWatch::statusFailure(const QString& statusLine)
{
    if (statusLine.contains(QStringLiteral("❌")) || statusLine.toLower().contains(QStringLiteral("failed")))
        return statusLine;
    return std::nullopt;
}

void ChatFailureWatch::observe(const QList<ChatMessage>& messages, const QString& statusLine,
                               const QString& projectRoot)
{
    const std::optional<qsizetype> reply = m_scan.newestFailingReply(messages);
    const std::optional<QString> failure = reply ? std::optional<QString>(messages.at(*reply).text)
                                                 : statusFailure(statusLine);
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
