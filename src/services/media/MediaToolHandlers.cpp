/*
 * Connects media tool calls to the services that do the work. A handler reads its arguments, has a
 * caller-chosen target assessed for writing, runs the generator on the calling thread and turns
 * the outcome into a tool result through mediaToolResult(). Image analysis differs in that its
 * function is passed in at registration and its result is returned unchanged. The registration at
 * the end pairs each handler with its catalogue entry and presentation.
 */
#include "services/media/MediaToolHandlers.h"

#include "platform/WorkPool.h"
#include "services/foundation/SafetyGate.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/media/SocialPublisher.h"
#include "services/media/StoryVideoGenerator.h"
#include "services/tools/ToolCallText.h"
#include "services/tools/ToolRegistry.h"

#include <utility>

namespace ToolExecutor {

namespace {

// An absolute "save_path" is written as given, so it passes the same write assessment as
// "write_file"; a relative one is never used (the pipeline names the file itself).
std::optional<QString> mediaSavePathRefusal(const std::optional<QString>& savePath)
{
    // A returned text is the refusal and nullopt means go ahead. Here "/tmp/cat.png" and
    // "~/cat.png" go on to the assessment, while "out/cat.png" or no path at all returns early.
    if (!savePath || (!savePath->startsWith(QLatin1Char('/')) && !savePath->startsWith(QLatin1Char('~'))))
        return std::nullopt;
    if (!SafetyGate::assessWrite(*savePath).blocked)
        return std::nullopt;
    return WorkspaceBoundaryGuard::blockWriteMessage(*savePath);
}

// A "save_path" or "save_dir" that a video, model or story is written to as given: any
// path given passes the write assessment (a relative one is outside the workspace).
std::optional<QString> mediaTargetRefusal(const std::optional<QString>& target)
{
    // Unlike the image check, this one does not look at how the path starts; only an absent target
    // skips the assessment.
    if (!target || !SafetyGate::assessWrite(*target).blocked)
        return std::nullopt;
    return WorkspaceBoundaryGuard::blockWriteMessage(*target);
}

// The file decides the result: without one, the outcome's text becomes the failure message. With
// one, the text is the answer and a MediaCreated effect carries the path, so the new file is
// reported apart from the wording.
ToolResult mediaToolResult(MediaGenerator::MediaOutcome outcome)
{
    if (!outcome.file)
        return ToolResult::failure(std::move(outcome.text));
    return ToolResult::success(std::move(outcome.text), {ToolEffects::MediaCreated{*outcome.file}});
}

// An empty text counts as not given, so a "save_path" of "" leads to the generator's own file name
// and not to a refusal.
std::optional<QString> mediaOptionalText(const ToolArgs& args, const char* key)
{
    return nilIfEmpty(str(args, QLatin1String(key)));
}

// An integer argument; a number past the range of int counts as absent.
int mediaIntArgument(const ToolArgs& args, const char* key, int fallback)
{
    // The value is read as 64 bits and checked before narrowing, since a plain cast would turn an
    // oversized number into an unrelated one. A width of 5000000000 therefore gives the fallback,
    // 1024.
    const qint64 value = integer(args, QLatin1String(key), fallback);
    return std::in_range<int>(value) ? int(value) : fallback;
}

// A render takes minutes: it runs here, on the pool, until its image is written.
// Stopping the run does not abort it (the server would render on regardless); quitting
// the application does, through the pool's shutdown token that its requests watch.
ToolResult generateImageTool(const ToolCall& call)
{
    // The request is built first so that the path assessed is the very one the generator receives.
    const MediaGenerator::ImageRequest request = imageRequestFromArguments(call.args);
    if (const std::optional<QString> refusal = mediaSavePathRefusal(request.savePath))
        return ToolResult::failure(*refusal);

    return mediaToolResult(MediaGenerator::generateImage(request));
}

// Videos, models and stories take minutes on the pool, like a render.
ToolResult generateVideoTool(const ToolCall& call)
{
    const std::optional<QString> savePath = mediaOptionalText(call.args, "save_path");
    // The refusal comes before the generator is called, so a blocked target costs no rendering
    // time.
    if (const std::optional<QString> refusal = mediaTargetRefusal(savePath))
        return ToolResult::failure(*refusal);
    // Defaults when the call leaves them out: "photorealistic" and 4 seconds, the same values the
    // media store uses for its own videos.
    return mediaToolResult(MediaGenerator::generateVideo(str(call.args, QStringLiteral("prompt")),
                                                         str(call.args, QStringLiteral("style"), QStringLiteral("photorealistic")),
                                                         savePath, mediaIntArgument(call.args, "seconds", 4)));
}

ToolResult generate3DTool(const ToolCall& call)
{
    const std::optional<QString> savePath = mediaOptionalText(call.args, "save_path");
    if (const std::optional<QString> refusal = mediaTargetRefusal(savePath))
        return ToolResult::failure(*refusal);
    // The style defaults to "3d" here, not to the "photorealistic" of images and videos.
    return mediaToolResult(MediaGenerator::generate3D(str(call.args, QStringLiteral("prompt")),
                                                      str(call.args, QStringLiteral("style"), QStringLiteral("3d")),
                                                      savePath));
}

ToolResult createStoryVideoTool(const ToolCall& call)
{
    // The target is a folder here, but it goes through the same assessment as a file path.
    const std::optional<QString> saveDir = mediaOptionalText(call.args, "save_dir");
    if (const std::optional<QString> refusal = mediaTargetRefusal(saveDir))
        return ToolResult::failure(*refusal);
    // An empty title is passed as absent, which leaves the service to cope without one.
    return mediaToolResult(StoryVideoGenerator::createStoryVideo(
        str(call.args, QStringLiteral("topic")), mediaOptionalText(call.args, "title"), saveDir));
}

// Nothing is ever uploaded: the answer says so and shows the file.
ToolResult uploadToSocialTool(const ToolCall& call)
{
    // Reported as a failure, so the caller does not take the call for a finished upload. Only
    // "video_path" is read from the arguments.
    return ToolResult::failure(SocialPublisher::blockedLocalOnlyMessage(str(call.args, QStringLiteral("video_path"))));
}

// Like a render, a reading is not stopped with the run; quitting ends it.
ToolHandler analyzeImageTool(ImageAnalyzer analyze)
{
    // Without an analyzer the tool gets an empty handler. Wrapping an empty std::function would
    // instead throw std::bad_function_call at the first call.
    if (!analyze)
        return {};
    // The analyzer is moved into the closure, so the handler owns it for as long as the registry
    // keeps the handler.
    return [analyze = std::move(analyze)](const ToolCall& call) {
        // The question is looked up under "question" and then "prompt". The token is the pool's
        // shutdown token and not one belonging to the run.
        return analyze(str(call.args, QStringLiteral("path")),
                       strElse(call.args, QStringLiteral("question"), QStringLiteral("prompt")),
                       &WorkPool::shutdownToken());
    };
}

} // namespace

// Every key read here is also listed in the catalogue entry of the image tool; a new argument
// needs adding in both places.
MediaGenerator::ImageRequest imageRequestFromArguments(const ToolArgs& args)
{
    MediaGenerator::ImageRequest request;
    request.prompt = str(args, QStringLiteral("prompt"));
    request.style = str(args, QStringLiteral("style"), QStringLiteral("photorealistic"));
    request.savePath = mediaOptionalText(args, "save_path");
    // 1024 stands in for a side that is absent or too large for int. Zero and negative numbers are
    // passed on as given.
    request.width = mediaIntArgument(args, "width", 1024);
    request.height = mediaIntArgument(args, "height", 1024);
    // Optional texts stay unset when absent or empty, so the pipeline can tell "not given" from a
    // chosen value.
    request.checkpointID = mediaOptionalText(args, "checkpoint");
    request.sizePreset = mediaOptionalText(args, "size_preset");
    request.targetMB = floating(args, QStringLiteral("target_mb"));
    request.format = mediaOptionalText(args, "format");
    request.speed = mediaOptionalText(args, "speed");
    return request;
}

void registerMediaToolHandlers(ToolRegistry& registry, ImageAnalyzer analyzeImage)
{
    // The analyzer is moved out of the parameter here, so nothing further down may use it.
    registry.add({.name = MediaTools::analyzeImage,
                  .aliases = {"read_image", "vision_analyze"},
                  .catalogue = {{280, MediaTools::analyzeImage,
                                  "Google Gemini Vision — describe photo, read text/OCR, analyze image",
                                  {{"path"}, {"question"}, {"prompt"}},
                                  {"path"}}},
                  .handler = analyzeImageTool(std::move(analyzeImage)),
                  .presentation = {.argumentSummary = ToolCallText::pathOnly}});
    // The handler checks "save_path" only when it is absolute or starts with a tilde, unlike the
    // video and model tools below.
    registry.add({.name = MediaTools::generateImage,
                  .catalogue = {{290, MediaTools::generateImage,
                                  "AI image via SD WebUI. Args: size_preset (small|normal|huge), target_mb, format (jpeg|png|webp), speed (quick|fast|slow)",
                                  {{"prompt"}, {"style"}, {"checkpoint"}, {"save_path"}, {"width", true}, {"height", true},
                                   {"size_preset"}, {"target_mb", true}, {"format"}, {"speed"}},
                                  {"prompt"}}},
                  .handler = generateImageTool,
                  .kind = ToolKind::media,
                  .usesGpu = true,
                  .presentation = {.icons = {{MediaTools::generateImage, "photo.artframe"}}, .progressLabels = {{MediaTools::generateImage, "Generating image"}}}});
    // "seconds" is flagged as numeric and reaches the generator through mediaIntArgument().
    registry.add({.name = "generate_video",
                  .catalogue = {{300, "generate_video", "AI video MP4", {{"prompt"}, {"style"}, {"save_path"}, {"seconds", true}}, {"prompt"}}},
                  .handler = generateVideoTool,
                  .kind = ToolKind::media,
                  .usesGpu = true,
                  .presentation = {.icons = {{"generate_video", "film"}}, .progressLabels = {{"generate_video", "Generating video"}}}});
    registry.add({.name = "generate_3d",
                  .catalogue = {{310, "generate_3d", "3D model GLB or reference", {{"prompt"}, {"style"}, {"save_path"}}, {"prompt"}}},
                  .handler = generate3DTool,
                  .kind = ToolKind::media,
                  .usesGpu = true,
                  .presentation = {.icons = {{"generate_3d", "cube.transparent"}}, .progressLabels = {{"generate_3d", "Generating 3D"}}}});
    // "save_dir" and "title" may both be left out; the handler passes them on as absent.
    registry.add({.name = "create_story_video",
                  .catalogue = {{320, "create_story_video",
                                  "Full story video: AI images + voice narration + subtitles (e.g. the life of Ada Lovelace, documentary)",
                                  {{"topic"}, {"title"}, {"save_dir"}},
                                  {"topic"}}},
                  .handler = createStoryVideoTool,
                  .kind = ToolKind::media,
                  .presentation = {.icons = {{"create_story_video", "film"}}}});
    // Confirmation and handler are independent: a confirmed call still gets the local-only answer.
    registry.add({.name = "upload_to_social", .confirmWhenRemote = true, .handler = uploadToSocialTool});
}

} // namespace ToolExecutor
