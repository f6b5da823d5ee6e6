#include "services/media/ImageRenderPlan.h"

QString toRaw(ImageSizePreset preset)
{
    switch (preset) {
    case ImageSizePreset::small:
        return QStringLiteral("small");
    case ImageSizePreset::normal:
        return QStringLiteral("normal");
    case ImageSizePreset::huge:
        return QStringLiteral("huge");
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
    if (genWidth != targetWidth || genHeight != targetHeight)
        size += QStringLiteral(" → ") + renderPlanDimensions(targetWidth, targetHeight);
    size += QLatin1Char(' ') + extension(format).toUpper();

    QString hint;
    if (targetMaxBytes) {
        const qint64 bytes = *targetMaxBytes;
        const QString cap = bytes > 999'999
            ? QString::asprintf("%.1f", double(bytes) / 1'000'000.0) + QStringLiteral(" MB")
            : QString::number(std::max<qint64>(1, bytes / 1000)) + QStringLiteral(" KB");
        hint = size + QStringLiteral(" · target ≤") + cap;
    } else {
        hint = renderPlanClassText(preset) + QStringLiteral(" · ") + size;
    }
    return hint + QStringLiteral(" · ~") + estimatedMinutes;
}
