/*
 * Holds the text side of a render plan: the names of presets and formats, the reading of a format
 * from an argument or a request, and the lines that describe a finished plan to the user. Nothing
 * here changes a plan; the sizes and the cap are taken as the planner set them.
 */
#include "services/media/ImageRenderPlan.h"

#include "platform/Text.h"
#include "services/foundation/KeywordMatch.h"

QString toRaw(ImageSizePreset preset)
{
    switch (preset) {
    case ImageSizePreset::small:
        return QStringLiteral("small");
    case ImageSizePreset::normal:
        return QStringLiteral("normal");
    case ImageSizePreset::huge:
        return QStringLiteral("huge");
    // There is no default label, so a compiler that checks switches can point out a case added to
    // the enum later.
    case ImageSizePreset::autoSize:
        break;
    }
    return QStringLiteral("auto");
}

QString toRaw(ImageOutputFormat format)
{
    switch (format) {
    case ImageOutputFormat::png:
        return QStringLiteral("png");
    case ImageOutputFormat::jpeg:
        return QStringLiteral("jpeg");
    case ImageOutputFormat::webp:
        break;
    }
    return QStringLiteral("webp");
}

QString extension(ImageOutputFormat format)
{
    return format == ImageOutputFormat::jpeg ? QStringLiteral("jpg") : toRaw(format);
}

std::optional<ImageOutputFormat> parseImageOutputFormat(const std::optional<QString>& value)
{
    if (!value)
        return std::nullopt;
    const QString text = Text::trimmed(value->toLower());
    if (text == QLatin1String("jpg") || text == QLatin1String("jpeg"))
        return ImageOutputFormat::jpeg;
    if (text == QLatin1String("png"))
        return ImageOutputFormat::png;
    if (text == QLatin1String("webp"))
        return ImageOutputFormat::webp;
    return std::nullopt;
}

std::optional<ImageOutputFormat> imageOutputFormatFromPrompt(const QString& lower)
{
    const auto any = [&lower](KeywordMatch::List phrases) { return KeywordMatch::containsAny(lower, phrases); };
    // Phrases that clearly ask for a format come before the bare words at the end, so "turn my jpg
    // into a poster as png" gives PNG although it also contains " jpg".
    if (any({" as jpeg", " as jpg", " jpeg format", " jpg format", "in jpeg", "in jpg"}))
        return ImageOutputFormat::jpeg;
    if (any({" as png", " png format", "in png"}))
        return ImageOutputFormat::png;
    if (any({" as webp", " webp format"}))
        return ImageOutputFormat::webp;
    if (any({" jpeg", " jpg"}))
        return ImageOutputFormat::jpeg;
    return std::nullopt;
}

namespace {

QString renderPlanClassText(ImageSizePreset preset)
{
    switch (preset) {
    case ImageSizePreset::small:
        return QStringLiteral("Small (JPEG, ~1–2 min)");
    case ImageSizePreset::normal:
        return QStringLiteral("Normal (~2–3 min)");
    case ImageSizePreset::huge:
        return QStringLiteral("Huge (~5 min)");
    case ImageSizePreset::autoSize:
        break;
    }
    return QStringLiteral("Auto");
}

QString renderPlanDimensions(int width, int height)
{
    return QString::number(width) + QStringLiteral("×") + QString::number(height);
}

} // namespace

QString ImageRenderPlan::label() const
{
    return renderPlanDimensions(targetWidth, targetHeight) + QLatin1Char(' ') + extension(format).toUpper();
}

QString ImageRenderPlan::progressHint() const
{
    QString size = renderPlanDimensions(genWidth, genHeight);
    // An upscaled plan shows both sizes, as in "1344×768 → 3840×2160 PNG"; equal sizes are shown
    // once, as in "512×512 JPG".
    if (genWidth != targetWidth || genHeight != targetHeight)
        size += QStringLiteral(" → ") + renderPlanDimensions(targetWidth, targetHeight);
    size += QLatin1Char(' ') + extension(format).toUpper();

    QString hint;
    if (targetMaxBytes) {
        const qint64 bytes = *targetMaxBytes;
        // Units are decimal, matching how the cap is made: 250,000 bytes read "250 KB" and
        // 5,000,000 read "5.0 MB". The floor of 1 keeps a cap below 1000 bytes from showing as 0
        // KB.
        const QString cap = bytes > 999'999
            ? QString::asprintf("%.1f", double(bytes) / 1'000'000.0) + QStringLiteral(" MB")
            : QString::number(std::max<qint64>(1, bytes / 1000)) + QStringLiteral(" KB");
        hint = size + QStringLiteral(" · target ≤") + cap;
    } else {
        // The size class is named only without a cap; with one, the cap takes its place.
        hint = renderPlanClassText(preset) + QStringLiteral(" · ") + size;
    }
    return hint + QStringLiteral(" · ~") + estimatedMinutes;
}
