/*
 * Adds the media tools to the registry as names, catalogue entries and presentation data, without
 * setting a handler on any of them. The same names, catalogue numbers and argument lists appear in
 * registerMediaToolHandlers(), which adds the handlers, so a change to a tool's description
 * belongs in both places.
 */
#include "services/media/MediaToolDeclarations.h"

#include "services/tools/ToolCallText.h"
#include "services/tools/ToolRegistry.h"

namespace ToolExecutor {

void declareMediaTools(ToolRegistry& registry)
{
    // The aliases let two further names stand for this tool. The question can arrive as "question"
    // or "prompt", which is why both are listed.
    registry.add({.name = MediaTools::analyzeImage,
                  .aliases = {"read_image", "vision_analyze"},
                  .catalogue = {{280, MediaTools::analyzeImage,
                                  "Google Gemini Vision — describe photo, read text/OCR, analyze image",
                                  {{"path"}, {"question"}, {"prompt"}},
                                  {"path"}}},
                  .presentation = {.argumentSummary = ToolCallText::pathOnly}});
    // Arguments flagged true are the ones the handler reads as numbers: width, height and
    // target_mb. The icon and progress label are keyed by the same constant as the tool's name, so
    // these must change together.
    registry.add({.name = MediaTools::generateImage,
                  .catalogue = {{290, MediaTools::generateImage,
                                  "AI image via SD WebUI. Args: size_preset (small|normal|huge), target_mb, format (jpeg|png|webp), speed (quick|fast|slow)",
                                  {{"prompt"}, {"style"}, {"checkpoint"}, {"save_path"}, {"width", true}, {"height", true},
                                   {"size_preset"}, {"target_mb", true}, {"format"}, {"speed"}},
                                  {"prompt"}}},
                  .kind = ToolKind::media,
                  .usesGpu = true,
                  .presentation = {.icons = {{MediaTools::generateImage, "photo.artframe"}}, .progressLabels = {{MediaTools::generateImage, "Generating image"}}}});
    // "seconds" is numeric, and the handler uses 4 when it is absent.
    registry.add({.name = "generate_video",
                  .catalogue = {{300, "generate_video", "AI video MP4", {{"prompt"}, {"style"}, {"save_path"}, {"seconds", true}}, {"prompt"}}},
                  .kind = ToolKind::media,
                  .usesGpu = true,
                  .presentation = {.icons = {{"generate_video", "film"}}, .progressLabels = {{"generate_video", "Generating video"}}}});
    registry.add({.name = "generate_3d",
                  .catalogue = {{310, "generate_3d", "3D model GLB or reference", {{"prompt"}, {"style"}, {"save_path"}}, {"prompt"}}},
                  .kind = ToolKind::media,
                  .usesGpu = true,
                  .presentation = {.icons = {{"generate_3d", "cube.transparent"}}, .progressLabels = {{"generate_3d", "Generating 3D"}}}});
    // This tool takes a folder, "save_dir", where the others take a "save_path" for one file.
    registry.add({.name = "create_story_video",
                  .catalogue = {{320, "create_story_video",
                                  "Full story video: AI images + voice narration + subtitles (e.g. the life of Ada Lovelace, documentary)",
                                  {{"topic"}, {"title"}, {"save_dir"}},
                                  {"topic"}}},
                  .kind = ToolKind::media,
                  .presentation = {.icons = {{"create_story_video", "film"}}}});
    // Has no catalogue entry, unlike the tools above, and is the only one here that sets
    // confirmWhenRemote.
    registry.add({.name = "upload_to_social", .confirmWhenRemote = true});
}

} // namespace ToolExecutor
