#pragma once

#include <QString>
#include <optional>

enum class ImageSizePreset { small, normal, huge, autoSize };
QString toRaw(ImageSizePreset preset); // "small", "normal", "huge", "auto"

enum class ImageOutputFormat { png, jpeg, webp };
QString toRaw(ImageOutputFormat format);   // "png", "jpeg", "webp"
QString extension(ImageOutputFormat format); // "png", "jpg", "webp"
// A format named in a tool argument: "jpg" or "jpeg", "png", "webp" in any letter case,
// blanks around it ignored; none for anything else.
std::optional<ImageOutputFormat> parseImageOutputFormat(const std::optional<QString>& value);
// A format asked for in a lower-cased request ("as png", "jpeg format", " jpg", ...).
std::optional<ImageOutputFormat> imageOutputFormatFromPrompt(const QString& lower);

// Every size and setting of one picture, decided before anything is rendered, so the
// chat can show the same plan and file name that the pipeline then uses.
struct ImageRenderPlan {
    ImageSizePreset preset = ImageSizePreset::small;
    int genWidth = 0; // what the model renders
    int genHeight = 0;
    int targetWidth = 0; // the delivered file; larger than the render means upscaling
    int targetHeight = 0;
    int steps = 0;
    ImageOutputFormat format = ImageOutputFormat::jpeg;
    int jpegQuality = 0;
    std::optional<qint64> targetMaxBytes; // megabytes x 1,000,000
    QString estimatedMinutes;
    QString qualitySuffix;

    bool operator==(const ImageRenderPlan&) const = default;

    // "3840×2160 PNG"
    QString label() const;
    // Size, format, cap or size class, and the time estimate, for the progress line.
    QString progressHint() const;
};
