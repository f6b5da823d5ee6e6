/*
 * Makes one still image per call, from request to delivered file. generateImage() announces the
 * activity, takes the in-flight claim and hands over to renderClaimedImage(), which plans the
 * render, settles the paths, picks a checkpoint and tries SD WebUI before ComfyUI. SD WebUI goes
 * through a raw PNG that exportFinalImage() turns into the delivered file, while ComfyUI is given
 * the final path directly. The claim and the raw file are tied to scope objects, so early returns
 * need no clean-up of their own.
 */
#include "services/media/MediaGenerator.h"

#include "platform/NotificationHub.h"
#include "platform/PathText.h"
#include "platform/Text.h"
#include "services/ai/AIEndpoints.h"
#include "services/ai/GPUIdleCoordinator.h"
#include "services/foundation/KeywordMatch.h"
#include "services/foundation/PlatformWords.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/media/ComfyUIClient.h"
#include "services/media/ImageRenderPlanner.h"
#include "services/media/MediaCheckpoint.h"
#include "services/media/MediaConfig.h"
#include "services/media/MediaRequests.h"
#include "services/media/SDWebUIClient.h"

#include <QFile>
#include <QVariantMap>
#include <mutex>

namespace MediaGenerator {

namespace {

std::mutex imageGenerationLock;
bool imageGenerationInFlight = false;

// The process-wide in-flight flag, set for the life of one generation. The lock guards
// only the flag, never the render; the flag clears however the generation ends.
class ImageGenerationClaim {
public:
    ImageGenerationClaim()
    {
        std::lock_guard lock(imageGenerationLock);
        // Only a claimant that finds the flag clear owns it; a refused one then writes true over
        // true, which changes nothing.
        m_claimed = !imageGenerationInFlight;
        imageGenerationInFlight = true;
    }
    ~ImageGenerationClaim()
    {
        // A refused claim must leave the flag set: it belongs to the generation still running, and
        // clearing it would let a third request start beside that one.
        if (!m_claimed)
            return;
        std::lock_guard lock(imageGenerationLock);
        imageGenerationInFlight = false;
    }
    // A copy would clear the flag a second time, possibly while a later generation holds it.
    ImageGenerationClaim(const ImageGenerationClaim&) = delete;
    ImageGenerationClaim& operator=(const ImageGenerationClaim&) = delete;
    bool claimed() const { return m_claimed; }

private:
    bool m_claimed = false;
};

// The raw render never outlives its generation, whichever way that ends.
class RawImageRemoval {
public:
    explicit RawImageRemoval(QString path)
        : m_path(std::move(path))
    {
    }
    // The result is ignored: a raw file that was never written, or is already gone, just makes
    // remove() return false.
    ~RawImageRemoval() { QFile::remove(m_path); }
    RawImageRemoval(const RawImageRemoval&) = delete;
    RawImageRemoval& operator=(const RawImageRemoval&) = delete;

private:
    QString m_path;
};

QVariantMap imagePlannerArguments(const ImageRequest& request)
{
    // Only choices the caller made are inserted; an unset one leaves no key behind.
    QVariantMap args;
    if (request.sizePreset)
        args.insert(QStringLiteral("size_preset"), *request.sizePreset);
    if (request.targetMB)
        args.insert(QStringLiteral("target_mb"), *request.targetMB);
    if (request.format)
        args.insert(QStringLiteral("format"), *request.format);
    if (request.speed)
        args.insert(QStringLiteral("speed"), *request.speed);
    return args;
}

// Where the delivered file goes: a unique name in the Normal folder unless the caller
// named an absolute place outside it (the Adult folder, a project folder).
QString imageFinalPath(const ImageRequest& request, const QString& cleaned, const ImageRenderPlan& plan,
                       const QString& normalDir)
{
    // This name is the answer in three cases: no path or a blank one, a path that starts with
    // neither "/" nor "~", and a path inside the Normal folder.
    const QString unique = ImageRenderPlanner::uniqueSavePath(cleaned, plan.format, normalDir);
    if (!request.savePath || Text::trimmed(*request.savePath).isEmpty())
        return unique;
    const QString& given = *request.savePath;
    if (!given.startsWith(QLatin1Char('/')) && !given.startsWith(QLatin1Char('~')))
        return unique;
    // Both sides are normalised so that they compare in one form. With Normal at
    // /data/media/Normal, the path /data/media/Normal/cat.png yields the unique name, while one
    // under /work is kept. Its extension is not final on the SD WebUI route, where
    // exportFinalImage() puts the plan's own in its place.
    const QString path = WorkspaceBoundaryGuard::normalizeWorkspacePath(given);
    const QString normal = WorkspaceBoundaryGuard::normalizeWorkspacePath(normalDir);
    return PathText::liesUnder(path, normal) ? unique : path;
}

QString imageUnreachableText(const MediaCheckpoint& preset)
{
    // The literal remains only when the preset is another model and the lookup of "sd15" finds
    // nothing.
    QString expected = QStringLiteral("Stable Diffusion 1.5");
    if (preset.id == QLatin1String("sd15"))
        expected = preset.name;
    else if (const std::optional<MediaCheckpoint> sd15 = MediaCheckpoint::find(QStringLiteral("sd15")))
        expected = sd15->name;
    return QStringLiteral("❌ No image server reachable at ") + MediaConfig::sdWebUIURL()
        + QStringLiteral(".\n\nSD API on ") + AIClient::lanHostAddress()
        + QStringLiteral(":7860 is down or blocked from ") + PlatformWords::thisMachine()
        + QStringLiteral(".\nExpected model: ") + expected
        + QStringLiteral(" (SD 1.5 on RX 570 CPU path).\n\nSettings → Media to verify SD WebUI URL.");
}

} // namespace

QString styledPrompt(const QString& prompt, const QString& style)
{
    // Lower-cased first, so the style "Realistic" gets the photo prefix just as "realistic" does.
    // A style in neither list leaves the prompt as it is.
    const QString lower = style.toLower();
    if (KeywordMatch::equalsAny(lower, {"3d", "3d_render", "model"}))
        return QStringLiteral("3d render, octane render, cinema 4d, highly detailed 3d model, studio lighting, ")
            + prompt;
    if (KeywordMatch::equalsAny(lower, {"photo", "photorealistic", "realistic", "real"}))
        return QStringLiteral("photorealistic, ultra detailed, 8k, professional photography, realistic lighting, ")
            + prompt;
    return prompt;
}

namespace {
// Declared ahead for generateImage(); the unnamed namespace blocks of one source file are the same
// namespace, so the definition below matches.
ImageOutcome renderClaimedImage(const ImageRequest& request);
} // namespace

ImageOutcome generateImage(const ImageRequest& request)
{
    // Keeps the local models' GPU awake while the image work runs.
    NotificationHub::shared().post(GPUIdleCoordinator::activityNotification);
    // This has to be a named local: a temporary would give the claim back at the end of the
    // statement, before the render starts.
    const ImageGenerationClaim claim;
    // The refusal leaves the running generation's progress alone.
    if (!claim.claimed())
        return {QStringLiteral("❌ Image generation already running — wait for the current image to finish (SD server "
                               "handles one at a time)."),
                std::nullopt};
    ImageOutcome outcome = renderClaimedImage(request);
    // Failure is judged by the missing file, not by the text, so renderClaimedImage() can return
    // from any branch without posting the failure itself.
    if (!outcome.file)
        postFailed(outcome.text);
    return outcome;
}

namespace {

ImageOutcome renderClaimedImage(const ImageRequest& request)
{
    // The plan is made from the prompt as given; the file name and the model prompt use the
    // cleaned one.
    const ImageRenderPlan plan = ImageRenderPlanner::plan(request.prompt, imagePlannerArguments(request));
    const QString cleaned = ImageRenderPlanner::cleanedPrompt(request.prompt);
    // Both library folders exist once a picture has been asked for.
    const QString normalDir = MediaConfig::normalDir();
    MediaConfig::adultDir();
    const QString finalPath = imageFinalPath(request, cleaned, plan, normalDir);
    // For /work/cat.jpg the raw file is /work/cat_raw.png. The added "_raw" keeps it apart from
    // the delivered file even when that is a PNG too.
    const QString rawPath = PathText::withoutExtension(finalPath) + QStringLiteral("_raw.png");
    // It lives until the function returns, and a return value is computed before locals are
    // destroyed, so the export below still finds the raw file.
    const RawImageRemoval rawRemoval(rawPath);

    // A checkpoint the caller named goes first; when the lookup finds none, the prompt decides.
    std::optional<MediaCheckpoint> preferred = MediaCheckpoint::find(request.checkpointID.value_or(QString()));
    if (!preferred)
        preferred = MediaCheckpoint::bestForIntent(request.prompt.toLower());
    // The preset used from here on can differ from the preferred one, since resolveWorking() has
    // the last word.
    const MediaCheckpoint preset = MediaCheckpoint::resolveWorking(*preferred);
    // The parts are joined without separators, so the prefix and the suffix have to bring their
    // own.
    const QString modelPrompt = preset.stylePrefix + styledPrompt(cleaned, request.style) + plan.qualitySuffix;
    const QString negative = QString::fromUtf8(kNegativePrompt);

    postProgress(0.08, QStringLiteral("Generating image"), plan.progressHint());
    const SDWebUIResult sd = trySDWebUI({modelPrompt, negative, plan.genWidth, plan.genHeight, plan.steps,
                                         plan.targetWidth, plan.targetHeight, rawPath, preset, plan.progressHint()});
    if (sd.kind == SDWebUIResult::Kind::ok)
        return exportFinalImage(rawPath, finalPath, plan, QString());

    QFile::remove(rawPath);
    // ComfyUI writes the final file itself, at the render size and as it comes.
    const std::optional<ComfyOutcome> comfy
        = tryComfyUI({modelPrompt, negative, plan.genWidth, plan.genHeight, finalPath, preset});
    // A usable ComfyUI answer is final, and it names a file only when one was saved. An unusable
    // one is appended to the SD WebUI failure below, and no answer leaves that failure alone.
    if (comfy && !comfy->unusable)
        return {comfy->text, comfy->saved ? std::optional<QString>(finalPath) : std::nullopt};
    // Any result other than ok or failed is reported as an unreachable server.
    QString failure = sd.kind == SDWebUIResult::Kind::failed ? sd.message : imageUnreachableText(preset);
    if (comfy)
        failure += QStringLiteral("\n") + comfy->text;
    return {failure, std::nullopt};
}

} // namespace

} // namespace MediaGenerator
