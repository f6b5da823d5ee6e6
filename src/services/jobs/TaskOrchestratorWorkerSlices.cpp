#include "services/jobs/TaskOrchestrator.h"

#include "services/foundation/KeywordMatch.h"

#include <algorithm>
#include <array>

namespace {

// UTF-8 texts.
struct WorkerRole {
    const char* role;
    const char* files; // the patterns only this role may edit
    const char* task;
};

using WorkerRoleTable = std::array<WorkerRole, 8>;

constexpr WorkerRoleTable kAppleRoles{{
    {"Scaffold", "project.yml, *.xcodeproj, folder tree only",
     "Create XcodeGen project.yml and directory structure. Do NOT write Swift UI yet."},
    {"Models", "Sources/Models/**, Sources/Services/**", "Core logic, data models, audio/math engines. No Views."},
    {"Views", "Sources/Views/**, ContentView.swift",
     "SwiftUI views and layout only. Import models — don't recreate them."},
    {"Resources", "Resources/**, Assets.xcassets", "Assets, Info.plist keys, entitlements, README."},
    {"Build", "terminal build only", "Run xcodebuild, fix compile errors in files others created."},
    {"Tests", "**/Tests/**, *Tests.swift", "Unit tests and smoke test script only."},
    {"Integrate", "Sources/App*.swift, *App.swift", "Wire app entry point, connect views to services."},
    {"Polish", "docs/**, README.md", "README, comments, final verify — no rewrites of core files."},
}};

constexpr WorkerRoleTable kPythonRoles{{
    {"Scaffold", "project folders, requirements.txt", "Folder layout and deps only."},
    {"API", "routes, main.py", "HTTP routes and handlers only."},
    {"Models", "models/, schemas/", "Pydantic models and DB schema."},
    {"Services", "services/", "Business logic layer."},
    {"Tests", "tests/", "pytest tests only."},
    {"Deploy", "deploy.sh, Dockerfile", "Deploy scripts only."},
    {"Docs", "README.md, docs/", "Documentation only."},
    {"Config", ".env.example, config.py", "Configuration only."},
}};

constexpr WorkerRoleTable kGeneralRoles{{
    {"Scaffold", "folders + config", "Project structure only."},
    {"Core", "core logic files", "Main implementation — unique files from W2."},
    {"UI", "UI layer files", "User-facing layer — unique files from W3."},
    {"Services", "service/integration files", "APIs and integrations."},
    {"Build", "build output", "Compile/build/fix errors."},
    {"Tests", "test files", "Tests only."},
    {"Docs", "README/docs", "Documentation."},
    {"Verify", "final check", "End-to-end verify, no duplicate edits."},
}};

// How many other workers' files a slice names as forbidden, so that a prompt stays short
// however many workers there are.
constexpr int kForbiddenWorkersNamed = 4;

// Plain substrings, so "tone" also picks the Apple table inside longer words.
const WorkerRoleTable& roleTableFor(const QString& lower)
{
    using KeywordMatch::containsAny;
    if (containsAny(lower, {"xcode", "swift", ".app", "tone", "generator", "voice", "recorder"}))
        return kAppleRoles;
    if (containsAny(lower, {"python", "server", "fastapi"}))
        return kPythonRoles;
    return kGeneralRoles;
}

const WorkerRole& roleOfWorker(const WorkerRoleTable& table, int worker)
{
    return table.at(size_t((worker - 1) % int(table.size())));
}

} // namespace

namespace TaskOrchestrator {

QStringList parallelWorkerSlices(const QString& basePrompt, int workerCount)
{
    if (workerCount < 2)
        return {basePrompt};
    const int n = std::min(workerCount, kMaxParallelWorkers);
    const WorkerRoleTable& table = roleTableFor(basePrompt.toLower());
    const QString count = QString::number(n);

    QStringList slices;
    slices.reserve(n);
    for (int i = 1; i <= n; ++i) {
        QStringList others;
        for (int j = 1; j <= n && others.size() < kForbiddenWorkersNamed; ++j) {
            if (j != i) {
                others.append(QStringLiteral("Worker ") + QString::number(j) + QStringLiteral("'s ")
                              + QString::fromUtf8(roleOfWorker(table, j).files));
            }
        }
        const WorkerRole& row = roleOfWorker(table, i);
        slices.append(QStringLiteral("WORKER ") + QString::number(i) + QStringLiteral(" OF ") + count
                      + QStringLiteral(" — UNIQUE JOB (do not duplicate other workers).\nMaster project: ") + basePrompt
                      + QStringLiteral("\n\n") + QLatin1String(kSliceRoleLabel) + QString::fromUtf8(row.role)
                      + QLatin1Char('\n') + QLatin1String(kSliceFilesLabel) + QString::fromUtf8(row.files)
                      + QStringLiteral("\nYOUR TASK: ") + QString::fromUtf8(row.task)
                      + QStringLiteral("\n\nFORBIDDEN: Do not edit ") + others.join(QStringLiteral("; "))
                      + QStringLiteral(". If a file exists from another worker, read-only.\n"
                                       "Do NOT call generate_image, generate_video, generate_3d, or SD WebUI — this "
                                       "is a coding slice only.\n\n"
                                       "Finish your slice in ≤6 tool steps, then reply DONE with files you created."));
    }
    return slices;
}

std::optional<QString> sliceField(const QString& slice, const char* label)
{
    const QLatin1String marker(label);
    const qsizetype at = slice.indexOf(marker);
    if (at < 0)
        return std::nullopt;
    const qsizetype start = at + marker.size();
    const qsizetype end = slice.indexOf(QLatin1Char('\n'), start);
    return slice.mid(start, end < 0 ? -1 : end - start);
}

QStringList workerPrompts(const QString& basePrompt, int workerCount)
{
    const std::optional<qint64> items = extractBatchCount(basePrompt.toLower());
    if (!items || workerCount >= *items)
        return parallelWorkerSlices(basePrompt, workerCount);

    // Every item belongs to exactly one worker: the remainder goes one apiece to the
    // first workers, so the last range ends at the last item.
    const qint64 n = *items;
    const int w = std::clamp(workerCount, 1, kMaxParallelWorkers);
    const qint64 share = n / w;
    const qint64 remainder = n % w;
    const QString workers = QString::number(w);
    QStringList prompts;
    prompts.reserve(w);
    qint64 first = 1;
    for (int i = 0; i < w; ++i) {
        const qint64 last = first + share + (i < remainder ? 1 : 0) - 1;
        prompts.append(QStringLiteral("Worker ") + QString::number(i + 1) + QLatin1Char('/') + workers
                       + QStringLiteral(": ") + basePrompt + QStringLiteral(" — handle items ") + QString::number(first)
                       + QChar(0x2013) + QString::number(last) + QStringLiteral(" of ") + QString::number(n)
                       + QStringLiteral(". Use tools; report files created."));
        first = last + 1;
    }
    return prompts;
}

} // namespace TaskOrchestrator
