#pragma once

#include "services/media/MediaCheckpoint.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// The Stable Diffusion WebUI client: one text-to-image render on the configured server,
// written to a raw file, upscaled when the delivered size is larger. Blocking; worker
// threads only.
namespace MediaGenerator {

struct SDWebUIResult {
    enum class Kind {
        ok,          // a checked image of more than 8,000 bytes lies at the raw path
        failed,      // the server answered but gave no image; `message` says why
        unreachable, // no usable server
    };
    Kind kind = Kind::unreachable;
    QString message;
};

struct SDDeviceInfo {
    QString device;
    int gpuCount = 0; // 0: the server renders on its CPU
};

struct SDRender {
    QString prompt;
    QString negative;
    int width = 0; // what the model renders
    int height = 0;
    int steps = 0;
    int targetWidth = 0; // the delivered size
    int targetHeight = 0;
    QString savePath; // the raw file
    MediaCheckpoint checkpoint;
    QString progressHint;
};

SDWebUIResult trySDWebUI(const SDRender& render);
// Whether "/health" answers at all (any status) within `attempts` tries 2 s apart.
bool sdHealthOK(const QString& base, int attempts);
SDDeviceInfo sdDeviceInfo(const QString& base);
// Resizes the file in place to exactly width × height; true when a file of more than
// 50,000 bytes is there afterwards.
bool upscaleImage(const QString& path, int width, int height);

// The configured server's model names ("title", else "model_name"), read with an 8 s
// limit; none when it cannot be asked, lists nothing or is asked from the main thread
// (which never waits on the network). Installed as the checkpoint registry's source.
std::optional<QStringList> sdModelTitles();
// The model list answer's names: none when it is not a JSON array of objects; per object
// its "title", else its "model_name", objects with neither skipped.
std::optional<QStringList> sdModelNames(const QByteArray& answer);
// The SD WebUI address without "/" at either end.
QString sdWebUIBase();

} // namespace MediaGenerator
