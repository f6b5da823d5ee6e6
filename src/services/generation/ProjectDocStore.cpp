/*
 * Turns file saves and project openings into background runs of an installed generator. A save is
 * traced up to its project folder, which joins a pending set while a timer is restarted. When the
 * timer fires, the set is emptied and a separate run starts for each project in it. Opening a
 * project skips the set and the timer.
 */
#include "services/generation/ProjectDocStore.h"

#include "platform/Clock.h"
#include "platform/PathText.h"
#include "platform/RunBlocking.h"
#include "services/foundation/StudioLog.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <chrono>

namespace {

constexpr std::chrono::milliseconds kRegenDebounce{1500};

// Only Xcode-style projects are regenerated after saves.
bool looksLikeProject(const QString& folder)
{
    if (QFileInfo(PathText::join(folder, QStringLiteral("project.yml"))).isFile())
        return true;
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    return std::any_of(entries.cbegin(), entries.cend(),
                       [](const QString& entry) { return entry.endsWith(QLatin1String(".xcodeproj")); });
}

// The parameters are taken by value because the coroutine outlives the call that started it: after
// the co_await, references to the caller's strings could dangle.
QCoro::Task<> generateOnPool(QObject* context, ProjectDocStore::Generator generator, QString project,
                             std::optional<QString> changedFile, QString logPrefix)
{
    auto generate = [generator, project, changedFile] { return generator(project, changedFile); };
    const QString summary = co_await runBlocking(context, std::move(generate));
    StudioLog::info(logPrefix + summary);
}

} // namespace

ProjectDocStore& ProjectDocStore::shared()
{
    // Held by pointer and not deleted, so no destructor runs for it during static teardown at
    // exit.
    static ProjectDocStore* store = new ProjectDocStore();
    return *store;
}

ProjectDocStore::ProjectDocStore(QObject* parent)
    : QObject(parent)
{
}

void ProjectDocStore::setGenerator(Generator generator)
{
    m_generator = std::move(generator);
}

void ProjectDocStore::ensureDocsOnOpen(const QString& projectPath)
{
    const QString root = WorkspaceBoundaryGuard::normalizeWorkspacePath(projectPath);
    if (!m_generator || QFileInfo::exists(PathText::join(root, QStringLiteral("Docs/ARCHITECTURE.md"))))
        return;
    (void)generateOnPool(this, m_generator, root, std::nullopt, QStringLiteral("Auto-docs on open: "));
}

void ProjectDocStore::scheduleRegenerationForFile(const QString& path)
{
    const QString file = WorkspaceBoundaryGuard::normalizeWorkspacePath(path);
    if (file.size() < 2)
        return;
    // Climbs from the file's own folder and stops at the first match, so a project nested in
    // another wins over the outer one. "/" is itself tested before the climb ends.
    for (QString folder = PathText::parent(file); !folder.isEmpty(); folder = PathText::parent(folder)) {
        if (looksLikeProject(folder)) {
            scheduleRegeneration(folder, file);
            return;
        }
        if (folder == QLatin1String("/"))
            return;
    }
}

void ProjectDocStore::scheduleRegeneration(const QString& projectPath, const std::optional<QString>& changedFile)
{
    // Being a set, it holds a project once however often it is saved. A save in A at 0 s and one
    // in B at 1 s lead to runs for both at about 2.5 s, with B's file.
    m_pendingRegen.insert(WorkspaceBoundaryGuard::normalizeWorkspacePath(projectPath));
    // Only the latest call's file travels: several saves in a project give one run.
    m_regenTimer = Clock::shared().singleShot(kRegenDebounce, this, [this, changedFile] { runPending(changedFile); });
}

void ProjectDocStore::runPending(const std::optional<QString>& changedFile)
{
    // Emptied before any run starts, so projects scheduled from now on wait for the next timer,
    // and the loop works on its own copy.
    const QSet<QString> projects = std::exchange(m_pendingRegen, {});
    if (!m_generator)
        return;
    const std::optional<QString> file =
        changedFile ? std::optional(WorkspaceBoundaryGuard::normalizeWorkspacePath(*changedFile)) : std::nullopt;
    for (const QString& project : projects) {
        std::optional<QString> relative;
        // The added "/" keeps "/work/MoonBase/a.swift" from counting as part of "/work/Moon".
        // Projects that do not contain the file get no relative path and so a whole set.
        if (file && file->startsWith(project + QLatin1Char('/')))
            relative = file->mid(project.size() + 1);
        (void)generateOnPool(this, m_generator, project, relative, QStringLiteral("Doc regen: "));
    }
}
