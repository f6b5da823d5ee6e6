#include "services/docs/ProjectDocStore.h"

#include "platform/Clock.h"
#include "platform/PathText.h"
#include "platform/RunBlocking.h"
#include "platform/WorkPool.h"
#include "services/docs/ProjectCodeDocs.h"
#include "services/docs/ProjectDocGenerator.h"
#include "services/foundation/StudioLog.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/projects/KnownProjectsRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QPointer>
#include <chrono>
#include <utility>

namespace {

constexpr std::chrono::milliseconds kRegenDebounce{1500};

// Only Xcode-style projects are regenerated after saves.
bool looksLikeProject(const QString& folder)
{
    if (QFileInfo(PathText::join(folder, QStringLiteral("project.yml"))).isFile())
        return true;
    // Asked at every save, for each folder up to the project: walked name by name and left
    // at the first match, without the sorted, filtered copy of a folder that may hold a
    // thousand written files.
    QDirIterator names(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (names.hasNext()) {
        names.next();
        if (names.fileName().endsWith(QLatin1String(".xcodeproj")))
            return true;
    }
    return false;
}

// The nearest folder above `file` that looks like a project; reads the disk.
std::optional<QString> enclosingProject(const QString& file)
{
    for (QString folder = PathText::parent(file); !folder.isEmpty(); folder = PathText::parent(folder)) {
        if (looksLikeProject(folder))
            return folder;
        if (folder == QLatin1String("/"))
            return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

ProjectDocStore& ProjectDocStore::shared()
{
    static ProjectDocStore* store = new ProjectDocStore();
    return *store;
}

ProjectDocStore::ProjectDocStore(QObject* parent)
    : QObject(parent)
    , m_generator(ProjectDocGenerator::generateAll)
{
}

void ProjectDocStore::setGenerator(Generator generator)
{
    m_generator = generator ? std::move(generator) : Generator(ProjectDocGenerator::generateAll);
}

void ProjectDocStore::ensureDocsOnOpen(const QString& projectPath)
{
    const QString root = WorkspaceBoundaryGuard::normalizeWorkspacePath(projectPath);
    const bool docsMissing = !QFileInfo::exists(PathText::join(root, QStringLiteral("Docs/ARCHITECTURE.md")));
    if (!docsMissing && !KnownProjectsRegistry::isDuziveSourcePath(root))
        return;
    (void)generateOnOpen(root, docsMissing);
}

void ProjectDocStore::scheduleRegenerationForFile(const QString& path)
{
    const QString file = WorkspaceBoundaryGuard::normalizeWorkspacePath(path);
    if (file.size() < 2)
        return;
    // Finding the project lists the file's folders, which may hold thousands of files the
    // agent wrote: not on the main thread at every save.
    m_filesToPlace.append(file);
    placeNextSavedFile();
}

void ProjectDocStore::placeNextSavedFile()
{
    // One at a time, so that the debounced run takes the file saved last.
    if (m_findingProject || m_filesToPlace.isEmpty())
        return;
    m_findingProject = true;
    const QString file = m_filesToPlace.takeFirst();
    const QPointer<ProjectDocStore> self(this);
    (void)WorkPool::run([self, file] {
        const std::optional<QString> project = enclosingProject(file);
        QCoreApplication* application = QCoreApplication::instance();
        if (!application)
            return;
        QMetaObject::invokeMethod(
            application,
            [self, file, project] {
                if (!self)
                    return;
                self->m_findingProject = false;
                if (project)
                    self->scheduleRegeneration(*project, file);
                self->placeNextSavedFile();
            },
            Qt::QueuedConnection);
    });
}

void ProjectDocStore::scheduleRegeneration(const QString& projectPath, const std::optional<QString>& changedFile)
{
    m_pendingRegen.insert(WorkspaceBoundaryGuard::normalizeWorkspacePath(projectPath));
    // Only the latest call's file travels: several saves in a project give one run. A run
    // already past its wait finishes what it took; this one takes what is pending then.
    m_regenTimer = Clock::shared().singleShot(kRegenDebounce, this,
                                              [this, changedFile] { (void)regeneratePending(changedFile); });
}

QCoro::Task<> ProjectDocStore::generateOnOpen(QString root, bool docsMissing)
{
    if (docsMissing) {
        const ProjectDocResult result = co_await generate(root, std::nullopt);
        StudioLog::info(QStringLiteral("Auto-docs on open: ") + result.summary);
    }
    const std::optional<QString> message = co_await runCodeDocs(root, std::nullopt, QStringLiteral("open"));
    if (message)
        StudioLog::info(*message);
    if (docsMissing || message)
        markGenerated(root);
}

QCoro::Task<> ProjectDocStore::regeneratePending(std::optional<QString> changedFile)
{
    const QSet<QString> projects = std::exchange(m_pendingRegen, {});
    const std::optional<QString> file =
        changedFile ? std::optional(WorkspaceBoundaryGuard::normalizeWorkspacePath(*changedFile)) : std::nullopt;
    for (const QString& project : projects) {
        std::optional<QString> relative;
        if (file && file->startsWith(project + QLatin1Char('/')))
            relative = file->mid(project.size() + 1);
        const ProjectDocResult result = co_await generate(project, relative);
        StudioLog::info(QStringLiteral("Doc regen: ") + result.summary);
        const std::optional<QString> message = co_await runCodeDocs(project, relative, QStringLiteral("save"));
        if (message)
            StudioLog::info(*message);
        if (message || result.filesWritten > 0 || result.pdfsWritten > 0)
            markGenerated(project);
    }
}

QCoro::Task<ProjectDocResult> ProjectDocStore::generate(QString root, std::optional<QString> changedFile)
{
    auto job = [generator = m_generator, root, changedFile] { return generator(root, changedFile); };
    co_return co_await runBlocking(this, std::move(job));
}

QCoro::Task<std::optional<QString>> ProjectDocStore::runCodeDocs(QString root, std::optional<QString> changedFile,
                                                                 QString trigger)
{
    if (!ProjectCodeDocs::shouldRun(root, changedFile))
        co_return std::nullopt;
    auto job = [root, trigger](const CancelToken& cancel) { return ProjectCodeDocs::run(root, trigger, &cancel); };
    co_return co_await runBlocking(this, std::move(job));
}

void ProjectDocStore::markGenerated(const QString& root)
{
    m_lastGeneratedAt.insert(WorkspaceBoundaryGuard::normalizeWorkspacePath(root), Clock::shared().now());
    Q_EMIT lastGeneratedAtChanged();
}
