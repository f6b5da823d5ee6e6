#pragma once

#include "services/media/MediaCheckpoint.h"

#include <QJsonObject>
#include <QString>
#include <optional>

// The ComfyUI client, the image pipeline's fallback: queues a fixed seven-node
// text-to-image graph, polls the history until the image is listed, downloads it and
// writes it to the given path. Blocking; worker threads only.
namespace MediaGenerator {

struct ComfyRender {
    QString prompt;
    QString negative;
    int width = 0;
    int height = 0;
    QString savePath;
    MediaCheckpoint checkpoint;
};

// The text for the user: the GPU policy's refusal, the time-out text, or the
// "✅ … via ComfyUI" success line; `saved` when the image was written to the save path.
// `unusable`: the server answered but not as ComfyUI does (an error status, a refused
// render); the text then says what it answered, for the pipeline's own failure text.
struct ComfyOutcome {
    QString text;
    bool saved = false;
    bool unusable = false;
};

// None when no ComfyUI server answers at all (no URL, no answer).
std::optional<ComfyOutcome> tryComfyUI(const ComfyRender& render);
// The graph in ComfyUI's API form, with a fresh random seed.
QJsonObject comfySimpleWorkflow(const QString& prompt, const QString& negative, int width, int height,
                                const MediaCheckpoint& checkpoint);
// The download address of one listed image.
QString comfyViewURL(const QString& base, const QString& filename, const QString& type, const QString& subfolder);

} // namespace MediaGenerator
