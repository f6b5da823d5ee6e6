/*
 * Keeps an ordered list of repairs and a timed memory of repaired failures, both guarded by one
 * mutex. An attempt copies the list, runs the repairs until one answers, and stores a handled
 * failure under a shortened key; the chat test later looks up the same key.
 */
#include "services/projects/SilentFixEngine.h"

#include "platform/Clock.h"
#include "platform/Text.h"
#include "services/foundation/AgentMessagePresentation.h"

#include <QMutexLocker>

SilentFixEngine& SilentFixEngine::shared()
{
    static SilentFixEngine engine;
    return engine;
}

// Failures that agree in their first 120 lower-cased characters count as the same one, whatever
// follows.
QString SilentFixEngine::memoryKey(const QString& failure)
{
    return Text::prefix(failure.toLower(), kKeyLength);
}

SilentFixEngine::FixResult SilentFixEngine::attemptAutoFix(const QString& errorDetail, const QString& projectRoot,
                                                           const CancelToken* cancel)
{
    QList<Repair> repairs;
    {
        QMutexLocker lock(&m_mutex);
        repairs = m_repairs;
    }
    // The repairs run unlocked: they may take a while and may remember fixes themselves.
    for (const Repair& repair : repairs) {
        const std::optional<FixResult> result = repair(errorDetail, projectRoot, cancel);
        if (!result)
            continue;
        // rememberFix() locks the mutex itself, and a QMutex is not recursive, so this call must
        // stay outside the locked block above.
        if (result->handled)
            rememberFix(errorDetail);
        return *result;
    }
    return {};
}

bool SilentFixEngine::shouldSuppressFromChat(const QString& failure)
{
    {
        QMutexLocker lock(&m_mutex);
        // Expiry runs before the lookup, so an entry found is still valid: after 299,999 ms it
        // suppresses, after 300,000 ms it is gone.
        forgetExpired(Clock::shared().now());
        if (m_recentFixes.contains(memoryKey(failure)))
            return true;
    }
    return AgentMessagePresentation::isRecoverableFailure(failure);
}

void SilentFixEngine::rememberFix(const QString& failure)
{
    const QDateTime now = Clock::shared().now();
    QMutexLocker lock(&m_mutex);
    m_recentFixes.insert(memoryKey(failure), now);
}

void SilentFixEngine::addRepair(Repair repair)
{
    QMutexLocker lock(&m_mutex);
    m_repairs.append(std::move(repair));
}

void SilentFixEngine::resetForTesting()
{
    QMutexLocker lock(&m_mutex);
    m_repairs.clear();
    m_recentFixes.clear();
}

// Needs the mutex held by the caller.
void SilentFixEngine::forgetExpired(const QDateTime& now)
{
    for (auto it = m_recentFixes.begin(); it != m_recentFixes.end();) {
        if (it.value().msecsTo(now) >= kMemorySeconds * 1000)
            it = m_recentFixes.erase(it);
        else
            ++it;
    }
}
