#pragma once

#include "services/media/ImageRenderPlan.h"

#include <QString>
#include <optional>

// The one entry through which every still image is made (the agent's image tool, the
// studio, the video, 3D and story generators): plans the render, styles the prompt,
// picks an image model, renders on SD WebUI with ComfyUI as the fallback and exports the
// delivered file. One generation runs at a time in the whole process; a second request is
// answered at once. Blocking for the minutes a render takes: worker threads only.
namespace MediaGenerator {

struct ImageRequest {
    QString prompt;
    QString style = QStringLiteral("photorealistic");
    std::optional<QString> savePath;
    // Accepted and not used: the render plan decides every size.
    int width = 1024;
    int height = 1024;
    std::optional<QString> checkpointID;
    std::optional<QString> sizePreset;
    std::optional<double> targetMB;
    std::optional<QString> format;
    std::optional<QString> speed;
};

// What every generator answers: the text for the user ("✅ …" naming the file after
// "→ ", or a failure text) and the file it delivered, when it delivered one.
struct MediaOutcome {
    QString text;
    std::optional<QString> file;
};
using ImageOutcome = MediaOutcome;

inline constexpr char kNegativePrompt[] = "cartoon, blurry, low quality, deformed, watermark, text, ugly, bad anatomy, "
                                          "worst quality, cropped, small image";

ImageOutcome generateImage(const ImageRequest& request);

// A short clip without a video model: 2 frames a second (4 to 16) rendered as camera-angle
// variations of the prompt, joined by ffmpeg into a 1280×720 H.264 MP4 at `savePath`
// (normalised, taken as given) or vid_<seconds since 1970>.mp4 in the output folder. The
// frames are removed once the video stands; a failed first frame ends the call with the
// image pipeline's own text.
MediaOutcome generateVideo(const QString& prompt, const QString& style, const std::optional<QString>& savePath,
                           int seconds);

// A 3D model: with a Meshy key a GLB file from the Meshy service at `savePath` (or
// model_<seconds>.glb in the output folder); without one a reference sheet of the object
// at ref_<seconds>.png in the output folder, with a hint on how to get real 3D output.
MediaOutcome generate3D(const QString& prompt, const QString& style, const std::optional<QString>& savePath);

// The prompt behind a style prefix: 3D styles and photo styles have one, others none.
QString styledPrompt(const QString& prompt, const QString& style);
// Turns the raw render into the delivered file of the plan's format (a JPEG loop towards
// the plan's size cap) and reports it.
ImageOutcome exportFinalImage(const QString& rawPath, const QString& finalPath, const ImageRenderPlan& plan,
                              const QString& extraNote);
// The success text for a delivered file, or the corrupt-file text for one of 8,000 bytes
// or less, with the final progress notice.
ImageOutcome finalizeSizeMessage(const QString& path, const ImageRenderPlan& plan, const QString& via,
                                 const QString& extraNote);

} // namespace MediaGenerator
