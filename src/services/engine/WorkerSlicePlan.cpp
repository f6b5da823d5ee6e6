/*
 * Words the prompts of background workers and reads the role back out of them. workerPrompts
 * starts each prompt with the role marker, and role() finds it again for the model header and the
 * summary, so the prompt text itself carries the role from one step to the next. Nothing is stored
 * between calls.
 */
#include "services/engine/WorkerSlicePlan.h"

#include <array>

namespace {

struct WorkerSlice {
    const char* role;
    const char* task;
};

// Ordered so that a split into few workers still covers structure, logic and interface
// before the optional documentation and polish slices.
constexpr std::array<WorkerSlice, 7> kWorkerSlices{{
    {"Scaffold", "Set up the project structure, the entry point and the build configuration."},
    {"Models", "Write the data models and the core logic the features rest on."},
    {"UI", "Build the user interface and wire it to the models."},
    {"Build", "Build the project, read every error and fix it until the build succeeds."},
    {"Tests", "Write and run tests for the main features and fix what fails."},
    {"Docs", "Document how to build, run and use the project."},
    {"Polish", "Review the finished code for rough edges and complete small missing pieces."},
}};

// Shared by writer and reader: a prompt worded with a different marker would make role() fall back
// to "Worker".
const QString kWorkerRoleMarker = QStringLiteral("YOUR ROLE: ");

bool workerSliceIsBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

} // namespace

namespace WorkerSlicePlan {

QStringList workerPrompts(const QString& basePrompt, int workerCount, const std::optional<QString>& researchContext)
{
    QStringList prompts;
    for (int i = 0; i < workerCount; ++i) {
        // The ring wraps: with 9 workers, i = 7 gives 7 % 7 = 0, so the eighth is a second
        // Scaffold labelled SLICE 8/9 and the ninth a second Models.
        const WorkerSlice& slice = kWorkerSlices.at(size_t(i) % kWorkerSlices.size());
        QString prompt = kWorkerRoleMarker + QLatin1String(slice.role) + QStringLiteral("\nSLICE ")
            + QString::number(i + 1) + QLatin1Char('/') + QString::number(workerCount) + QStringLiteral(": ")
            + QLatin1String(slice.task)
            + QStringLiteral("\nWork only on your slice; the other workers own the rest of the request.\n\nREQUEST:\n")
            + basePrompt;
        // Notes made only of whitespace count as absent, so no prompt ends in an empty research
        // heading.
        if (researchContext && !researchContext->trimmed().isEmpty())
            prompt += QStringLiteral("\n\nRESEARCH NOTES (shared by all workers):\n") + researchContext->trimmed();
        prompts.append(prompt);
    }
    return prompts;
}

QString role(const QString& workerPrompt)
{
    // The first match wins. workerPrompts puts the marker ahead of the request, so a request that
    // happens to contain the same words does not change the role.
    const qsizetype at = workerPrompt.indexOf(kWorkerRoleMarker);
    if (at < 0)
        return QStringLiteral("Worker");
    qsizetype start = at + kWorkerRoleMarker.size();
    qsizetype end = workerPrompt.indexOf(QLatin1Char('\n'), start);
    if (end < 0)
        end = workerPrompt.size();
    // A role line holding only blanks shrinks to an empty string here, not to "Worker".
    while (start < end && workerSliceIsBlank(workerPrompt.at(start)))
        ++start;
    while (end > start && workerSliceIsBlank(workerPrompt.at(end - 1)))
        --end;
    return workerPrompt.mid(start, end - start);
}

QString jobPrompt(const QString& role, const QString& workerPrompt, bool useAllModels)
{
    if (!useAllModels)
        return workerPrompt;
    // Here `role` is the parameter, which hides the function of that name.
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
    // Checked from the largest split down, and worker count outranks mode: 8 workers get 8 steps
    // even in fast mode, 7 get 12 there. superMax matters only below 8 workers outside fast mode.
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

QString summary(const QStringList& workerPrompts)
{
    QStringList lines;
    for (qsizetype i = 0; i < workerPrompts.size(); ++i)
        lines.append(QStringLiteral("W") + QString::number(i + 1) + QStringLiteral(" · ") + role(workerPrompts.at(i)));
    return lines.join(QLatin1Char('\n'));
}

} // namespace WorkerSlicePlan
