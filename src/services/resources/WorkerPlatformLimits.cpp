/*
 * Turns a requested worker count and the prompt's words into the number of workers to run, and
 * words the status lines about them. A batch count found in the prompt is tried first, then the
 * keyword caps, then a default cap. The functions keep no state beyond the constant word table, so
 * equal input gives equal output.
 */
#include "services/resources/WorkerPlatformLimits.h"

#include "services/jobs/TaskOrchestrator.h"

#include <QStringList>
#include <algorithm>

namespace WorkerPlatformLimits {

namespace {

struct CapGroup {
    QStringList words;
    int cap;
};

// Tried in order; the first group with a word in the prompt caps the count. A build
// word outranks a fix word, so "fix the build" may use the larger army.
const QList<CapGroup>& capGroups()
{
    static const QList<CapGroup> groups{
        {{QStringLiteral("full app"), QStringLiteral("entire app"), QStringLiteral("entire project"),
          QStringLiteral("from scratch"), QStringLiteral("xcode"), QStringLiteral("swift"), QStringLiteral(".app"),
          QStringLiteral("tone"), QStringLiteral("generator"), QStringLiteral("scaffold"), QStringLiteral("implement"),
          QStringLiteral("build")},
         8},
        {{QStringLiteral("fix"), QStringLiteral("edit"), QStringLiteral("patch"), QStringLiteral("small"),
          QStringLiteral("quick")},
         4},
        {{QStringLiteral("server"), QStringLiteral("python")}, 8},
        {{QStringLiteral("website")}, 8},
    };
    return groups;
}

// Applies when no group has a word in the prompt: 20 requested for "tidy my notes" gives 6.
constexpr int kUnmatchedCap = 6;
const QString kDot = QStringLiteral(" \u00B7 ");

} // namespace

int hyperWorkerCount(int requested, const QString& prompt)
{
    const int base = std::max(requested, kMinWorkers);
    const QString lower = prompt.toLower();
    // A batch count replaces the word caps: 40 requested with a batch of 30 gives 30, even if the
    // prompt says "build". Counts below 2 fall through to the words, which keeps the result at
    // kMinWorkers or more, and kMaxWorkers keeps it within int.
    if (const auto batch = TaskOrchestrator::extractBatchCount(lower); batch && *batch >= 2)
        return int(std::min<qint64>({base, *batch, kMaxWorkers}));
    for (const CapGroup& group : capGroups()) {
        for (const QString& word : group.words) {
            if (lower.contains(word))
                return std::min(base, group.cap);
        }
    }
    return std::min(base, kUnmatchedCap);
}

QString liveArmyLabel(int active, int doneMicro, int maxWorkers, int queued, bool arming)
{
    // Once a worker is active or done, the counts are shown even while `arming` is still set.
    if (arming && active == 0 && doneMicro == 0)
        return QStringLiteral("Arming") + kDot + QStringLiteral("0/") + QString::number(maxWorkers);
    // A negative done count prints as 0 and a maximum below 1 as 1, so 3 active, -1 done and 0
    // maximum read "3 live · 2 AI · 0/1 workers".
    QString line = QString::number(active) + QStringLiteral(" live") + kDot + QStringLiteral("2 AI") + kDot
        + QString::number(std::max(doneMicro, 0)) + QLatin1Char('/') + QString::number(std::max(maxWorkers, 1))
        + QStringLiteral(" workers");
    if (queued >= 1)
        line += kDot + QString::number(queued) + QStringLiteral(" queued");
    return line;
}

QString capacitySummary()
{
    return QStringLiteral("2 GPUs") + kDot + QStringLiteral("2 AI slots (90%)") + kDot + QStringLiteral("up to 64 workers")
        + kDot + QStringLiteral("1 nodes");
}

} // namespace WorkerPlatformLimits
