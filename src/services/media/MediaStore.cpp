/*
 * Runs slow media work on the pool and folds each result back into the published list, selection,
 * section and status. Each coroutine copies what the job needs into a lambda, awaits it through
 * runBlocking(), and changes members only in its own body, never inside the lambda. Generation
 * results pass through finishGeneration(), which either shows the failure text or hands a new
 * asset to publish(). File operations edit the list by asset id and use publish() for the entry
 * that a rename or copy produces.
 */
#include "services/media/MediaStore.h"

#include "platform/Clock.h"
#include "platform/Desktop.h"
#include "platform/PathText.h"
#include "platform/RunBlocking.h"
#include "platform/ServiceRegistry.h"
#include "platform/Text.h"
#include "platform/WorkPool.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/media/ImageRenderPlanner.h"
#include "services/media/MediaConfig.h"
#include "services/media/MediaFileActions.h"
#include "services/media/MediaGenerator.h"
#include "services/media/MediaLibraryScan.h"
#include "services/media/MediaRequests.h"
#include "services/media/StoryVideoGenerator.h"

#include <QFileInfo>

namespace {

// Callers run this while building their lambda, so the lookup happens before the job goes to the
// pool, and the captured shared_ptr keeps the actions alive until the job ends. The result may be
// null, which each caller tests along with the single action it needs.
std::shared_ptr<MediaFileActions> mediaFileActions()
{
    return ServiceRegistry::get<MediaFileActions>();
}

} // namespace

MediaStore::MediaStore(QObject* parent)
    : QObject(parent)
    , m_status(QStringLiteral("Ready — images save locally (no social upload)"))
{
}

// Like the other setters here, this emits without comparing old and new values, so assigning an
// equal list still notifies. The selection is left alone, even when its asset is not in the new
// list.
void MediaStore::setAssets(const QList<MediaAsset>& assets)
{
    m_assets = assets;
    Q_EMIT assetsChanged();
}

// The id is not checked against the list; an id that matches no asset is stored as it is and
// selected() then reports no selection.
void MediaStore::setSelectedID(const std::optional<QUuid>& id)
{
    m_selectedID = id;
    Q_EMIT selectedIDChanged();
}

void MediaStore::setSection(MediaLibrarySection section)
{
    m_section = section;
    Q_EMIT sectionChanged();
}

void MediaStore::setGenerating(bool generating)
{
    m_isGenerating = generating;
    Q_EMIT isGeneratingChanged();
}

void MediaStore::setStatus(const QString& status)
{
    m_status = status;
    Q_EMIT statusChanged();
}

std::optional<MediaAsset> MediaStore::selected() const
{
    if (!m_selectedID)
        return std::nullopt;
    // An id left over from a removed or rescanned entry falls through this loop and gives nullopt,
    // so a stale selection needs no clearing elsewhere.
    for (const MediaAsset& asset : m_assets) {
        if (asset.id == *m_selectedID)
            return asset;
    }
    return std::nullopt;
}

QList<MediaAsset> MediaStore::filteredAssets() const
{
    // Two-way split: the adult section shows only assets flagged adult, and any other section
    // value shows only the rest.
    const bool adult = m_section == MediaLibrarySection::adult;
    QList<MediaAsset> shown;
    for (const MediaAsset& asset : m_assets) {
        if (asset.isAdult == adult)
            shown.append(asset);
    }
    return shown;
}

QCoro::Task<void> MediaStore::refresh()
{
    auto scan = [] {
        // Reading the two library folders creates them.
        const QString normal = MediaConfig::normalDir();
        const QString adult = MediaConfig::adultDir();
        return MediaLibraryScan::scan(normal, adult, MediaConfig::outputDir());
    };
    const QList<MediaAsset> assets = co_await runBlocking(this, std::move(scan), WorkPool::shutdownToken());
    // The stored selected id keeps its old value here; it simply matches none of the new entries.
    setAssets(assets);
}

void MediaStore::publish(const MediaAsset& asset)
{
    QList<MediaAsset> assets;
    // Room for the case where no existing entry shares the path; otherwise the list ends up
    // shorter.
    assets.reserve(m_assets.size() + 1);
    assets.append(asset);
    // Entries are matched by path and not by id, because a new asset for the same file carries a
    // new id. With a.png and b.png listed, publishing b.png again gives the new b.png followed by
    // a.png.
    for (const MediaAsset& existing : m_assets) {
        if (existing.path != asset.path)
            assets.append(existing);
    }
    // The list goes first, so a listener to the selection change already finds the asset through
    // selected().
    setAssets(assets);
    setSelectedID(asset.id);
    setSection(asset.isAdult ? MediaLibrarySection::adult : MediaLibrarySection::normal);
}

void MediaStore::selectAsset(const QString& path)
{
    // Paths are compared as exact strings below, so the argument is normalised before the search.
    const QString p = WorkspaceBoundaryGuard::normalizeWorkspacePath(path);
    for (const MediaAsset& asset : m_assets) {
        if (asset.path == p) {
            setSelectedID(asset.id);
            setSection(asset.isAdult ? MediaLibrarySection::adult : MediaLibrarySection::normal);
            return;
        }
    }
    // No asset has this path. A missing file leaves list, selection and section as they were.
    const QFileInfo file(p);
    if (!file.exists())
        return;
    // With no generation behind it, the entry takes its kind from the file suffix and its prompt
    // from the file name: /m/cat.png becomes kind "png" and prompt "cat.png".
    publish({QUuid::createUuid(), p, file.suffix(), PathText::lastComponent(p), Clock::shared().now(), isAdultPath(p)});
}

MediaAsset MediaStore::addGenerated(const QString& path, const QString& kind)
{
    // The path is stored as given, so it replaces an older entry only when both are spelled the
    // same way.
    const MediaAsset asset{QUuid::createUuid(), path, kind, QString(), Clock::shared().now(), isAdultPath(path)};
    publish(asset);
    return asset;
}

void MediaStore::finishGeneration(const QString& result, const Finished& finished)
{
    // The presence of a path alone decides between success and failure. A failure text is cut to
    // statusLimit characters.
    if (!finished.path) {
        setStatus(Text::prefix(result, finished.statusLimit));
        return;
    }
    publish({QUuid::createUuid(), *finished.path, finished.kind, finished.prompt, Clock::shared().now(),
             finished.adult});
    setStatus(finished.successStatus);
}

// The arguments are taken by value because the coroutine still needs them after it suspends, when
// a caller's references could be gone.
QCoro::Task<void> MediaStore::generateImage(QString prompt, QString style, std::optional<bool> adult)
{
    const bool isAdult = adult.value_or(false);
    setGenerating(true);
    setStatus(isAdult ? QStringLiteral("Generating (Adult folder)…") : QStringLiteral("Generating image…"));
    MediaGenerator::postProgress(0.05, QStringLiteral("Generating image"), Text::prefix(prompt, 40));
    auto render = [prompt, style, isAdult] {
        MediaGenerator::ImageRequest request;
        request.prompt = prompt;
        request.style = style;
        // An adult picture goes where its section and status put it, under a name of
        // its own in the Adult folder.
        if (isAdult)
            request.savePath = ImageRenderPlanner::uniqueSavePath(ImageRenderPlanner::cleanedPrompt(prompt),
                                                                  ImageRenderPlanner::plan(prompt, {}).format,
                                                                  MediaConfig::adultDir());
        return MediaGenerator::generateImage(request);
    };
    const MediaGenerator::MediaOutcome outcome = co_await runBlocking(this, std::move(render), WorkPool::shutdownToken());
    // Cleared before the outcome is examined, so success and failure both end the busy state.
    setGenerating(false);
    if (outcome.file)
        MediaGenerator::postProgress(1.0, QStringLiteral("Complete"), QStringLiteral("Image saved"));
    // The adult flag comes from the request and not from the resulting path, unlike in the other
    // three generators.
    finishGeneration(outcome.text, {outcome.file, QStringLiteral("image"), prompt, isAdult,
                              QStringLiteral("Image saved to ")
                                  + (isAdult ? QStringLiteral("Adult") : QStringLiteral("Normal"))
                                  + QStringLiteral(" folder"),
                              200});
}

QCoro::Task<void> MediaStore::generateVideo(QString prompt)
{
    setGenerating(true);
    setStatus(QStringLiteral("Generating video…"));
    auto render = [prompt] {
        // Fixed style, no save path and 4 seconds, for which the generator plans 8 frames.
        return MediaGenerator::generateVideo(prompt, QStringLiteral("photorealistic"), std::nullopt, 4);
    };
    const MediaGenerator::MediaOutcome outcome = co_await runBlocking(this, std::move(render), WorkPool::shutdownToken());
    setGenerating(false);
    const std::optional<QString>& path = outcome.file;
    // The path is tested before it is dereferenced, so a failed run counts as not adult.
    finishGeneration(outcome.text, {path, QStringLiteral("video"), prompt, path && isAdultPath(*path),
                              QStringLiteral("Video ready"), 200});
}

QCoro::Task<void> MediaStore::generate3D(QString prompt)
{
    setGenerating(true);
    setStatus(QStringLiteral("Generating 3D…"));
    auto render = [prompt] { return MediaGenerator::generate3D(prompt, QStringLiteral("3d"), std::nullopt); };
    const MediaGenerator::MediaOutcome outcome = co_await runBlocking(this, std::move(render), WorkPool::shutdownToken());
    setGenerating(false);
    const std::optional<QString>& path = outcome.file;
    finishGeneration(outcome.text,
                     {path, QStringLiteral("3d"), prompt, path && isAdultPath(*path), QStringLiteral("3D ready"), 300});
}

QCoro::Task<void> MediaStore::createStoryVideo(QString topic, QString title)
{
    setGenerating(true);
    setStatus(QStringLiteral("Creating story video…"));
    auto render = [topic, title] {
        // An empty title is passed on as absent. The topic later serves as the asset's prompt.
        return StoryVideoGenerator::createStoryVideo(topic, title.isEmpty() ? std::nullopt : std::optional(title),
                                                     std::nullopt);
    };
    const MediaGenerator::MediaOutcome outcome = co_await runBlocking(this, std::move(render), WorkPool::shutdownToken());
    setGenerating(false);
    const std::optional<QString>& path = outcome.file;
    finishGeneration(outcome.text, {path, QStringLiteral("story"), topic, path && isAdultPath(*path),
                              QStringLiteral("Story video saved locally"), 400});
}

QCoro::Task<void> MediaStore::rename(MediaAsset asset, QString newName)
{
    // The new name is joined to the old folder unchanged: /m/cat.png renamed to "dog.png" must
    // come back as /m/dog.png. Any other answer counts as a failure, including the old path that
    // the lambda returns when no rename action is available.
    const QString expected = PathText::join(QFileInfo(asset.path).path(), newName);
    auto move = [actions = mediaFileActions(), path = asset.path, newName] {
        return actions && actions->renameItem ? actions->renameItem(path, newName) : path;
    };
    const QString answer = co_await runBlocking(this, std::move(move), WorkPool::shutdownToken());
    if (answer != expected) {
        setStatus(QStringLiteral("Rename failed"));
        co_return;
    }
    QList<MediaAsset> assets = m_assets;
    // The old entry has to leave by id, since publish() drops only entries with the new path.
    assets.removeIf([&asset](const MediaAsset& existing) { return existing.id == asset.id; });
    setAssets(assets);
    publish({QUuid::createUuid(), expected, asset.kind, asset.prompt, Clock::shared().now(), asset.isAdult});
    setStatus(QStringLiteral("Renamed"));
}

QCoro::Task<void> MediaStore::duplicate(MediaAsset asset)
{
    auto copy = [actions = mediaFileActions(), path = asset.path]() -> std::optional<QString> {
        // A missing service or action gives nullopt, the same answer as a copy that failed.
        return actions && actions->duplicateItem ? actions->duplicateItem(path) : std::nullopt;
    };
    const std::optional<QString> copyPath = co_await runBlocking(this, std::move(copy), WorkPool::shutdownToken());
    if (!copyPath) {
        setStatus(QStringLiteral("Duplicate failed"));
        co_return;
    }
    // The copy inherits kind and section, and its prompt is marked: "cat" becomes "cat (copy)".
    publish({QUuid::createUuid(), *copyPath, asset.kind, asset.prompt + QStringLiteral(" (copy)"), Clock::shared().now(),
             asset.isAdult});
    setStatus(QStringLiteral("Duplicated"));
}

QCoro::Task<void> MediaStore::remove(MediaAsset asset)
{
    auto erase = [actions = mediaFileActions(), path = asset.path] {
        return actions && actions->deleteItem && actions->deleteItem(path);
    };
    // A file that stayed comes back at the next refresh.
    (void)co_await runBlocking(this, std::move(erase), WorkPool::shutdownToken());
    QList<MediaAsset> assets = m_assets;
    assets.removeIf([&asset](const MediaAsset& existing) { return existing.id == asset.id; });
    setAssets(assets);
    // Runs after the removal, so the replacement cannot be the deleted asset. The first entry of
    // the section shown takes over, or nothing when that section is empty; a selection on another
    // asset stays.
    if (m_selectedID == asset.id) {
        const QList<MediaAsset> shown = filteredAssets();
        setSelectedID(shown.isEmpty() ? std::nullopt : std::optional(shown.first().id));
    }
    setStatus(QStringLiteral("Deleted"));
}

void MediaStore::revealInFinder(const MediaAsset& asset)
{
    Desktop::reveal(WorkspaceBoundaryGuard::normalizeWorkspacePath(asset.path));
}

bool MediaStore::isAdultPath(const QString& path)
{
    // Both slashes are part of the match: /m/Adult/x.png qualifies, while /m/Adults/x.png and a
    // relative Adult/x.png do not.
    return path.contains(QStringLiteral("/Adult/"));
}
