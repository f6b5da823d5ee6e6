/*
 * Words worker jobs and sets their step cap from the arguments alone, with no state kept between
 * calls. The role is read out of the slice prompt by a marker, and both assignment notes go in
 * front of that prompt and leave its text whole.
 */
#include "services/engine/common/WorkerSlicePlan.h"

#include "platform/Text.h"

namespace {

const QString kWorkerRoleMarker = QStringLiteral("YOUR ROLE: ");

} // namespace

namespace WorkerSlicePlan {

QString role(const QString& workerPrompt)
{
    const qsizetype at = workerPrompt.indexOf(kWorkerRoleMarker);
    if (at < 0)
        return QStringLiteral("Worker");
    const qsizetype start = at + kWorkerRoleMarker.size();
    qsizetype end = workerPrompt.indexOf(QLatin1Char('\n'), start);
    // The role may stand on the prompt's last line, with no break after it.
    if (end < 0)
        end = workerPrompt.size();
    return Text::trimmed(workerPrompt.mid(start, end - start), Text::CharacterSet::SpacesAndTabs);
}

QString jobPrompt(const QString& role, const QString& workerPrompt, bool useAllModels)
{
    if (!useAllModels)
        return workerPrompt;
    return QStringLiteral("ASSIGNED MODEL: (resolved at run) — slice «") + role + QStringLiteral("»\n\n")
        + workerPrompt;
}

QString assignedModelHeader(const ModelProfile& profile, const QString& workerPrompt)
{
    return QStringLiteral("ASSIGNED MODEL: ") + profile.name + QStringLiteral(" (") + profile.modelID
        + QStringLiteral(")\nUse this model's strengths for slice «") + role(workerPrompt)
        + QStringLiteral("» only.\n\n") + workerPrompt;
}

int stepCap(qsizetype workerCount, AgentMode mode, bool superMax)
{
    // Tested from the largest count down, and the count outranks mode and superMax: 20 workers get
    // 6 steps even with superMax, while 3 workers get 12 in fast mode and otherwise 128 or 64.
    if (workerCount >= 32)
        return 4;
    if (workerCount >= 16)
        return 6;
    if (workerCount >= 8)
        return 8;
    if (mode == AgentMode::fast)
        return 12;
    return superMax ? 128 : 64;
}

} // namespace WorkerSlicePlan
