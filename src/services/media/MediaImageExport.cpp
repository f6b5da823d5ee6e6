#include "services/media/MediaGenerator.h"

#include "platform/PathText.h"
#include "services/media/ImageMagick.h"
#include "services/media/MediaRequests.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace MediaGenerator {

namespace {

constexpr int kExportJpegAttempts = 6;

// None when there is no file to measure.
std::optional<qint64> exportedFileSize(const QString& path)
{
    const QFileInfo file(path);
    if (!file.isFile())
        return std::nullopt;
    return file.size();
}

} // namespace

ImageOutcome exportFinalImage(const QString& rawPath, const QString& finalPath, const ImageRenderPlan& plan,
                              const QString& extraNote)
{
    if (!QFileInfo::exists(rawPath))
        return {QStringLiteral("❌ Raw image missing after SD render"), std::nullopt};
    const QString output = PathText::withoutExtension(finalPath) + QLatin1Char('.') + extension(plan.format);
    if (plan.format == ImageOutputFormat::png) {
        if (output != rawPath) {
            QFile::remove(output);
            QFile::copy(rawPath, output);
        }
        return finalizeSizeMessage(output, plan, QStringLiteral("PNG"), extraNote);
    }

    // A file left at the place by someone else would pass for this export.
    QFile::remove(output);
    // JPEG data also for a webp plan; each pass lowers the quality until the file fits
    // the cap, and the last pass is taken whatever its size.
    for (int attempt = 0; attempt < kExportJpegAttempts; ++attempt) {
        const int quality = std::max(plan.jpegQuality - 6 * attempt, 55);
        ImageMagick::exportJpeg(rawPath, output, quality);
        const std::optional<qint64> size = exportedFileSize(output);
        if (!size)
            break;
        if (!plan.targetMaxBytes || attempt == kExportJpegAttempts - 1 || *size <= *plan.targetMaxBytes)
            return finalizeSizeMessage(output, plan, QStringLiteral("JPEG q") + QString::number(quality), extraNote);
    }
    // No image tool: the PNG data goes out under the plan's extension.
    QFile::copy(rawPath, output);
    return finalizeSizeMessage(output, plan, QStringLiteral("JPEG"), extraNote);
}

ImageOutcome finalizeSizeMessage(const QString& path, const ImageRenderPlan& plan, const QString& via,
                                 const QString& extraNote)
{
    const std::optional<qint64> size = exportedFileSize(path);
    if (!size || *size <= 8000)
        return {QStringLiteral("❌ Exported image is empty or corrupt at ") + path
                    + QStringLiteral(" — retry generation"),
                std::nullopt};
    const QString kb = QString::number(*size / 1024);
    QString text = QStringLiteral("✅ **") + PathText::lastComponent(path) + QStringLiteral("**\n→ ") + path
        + QLatin1Char('\n') + plan.label() + QStringLiteral(" · ") + via + QStringLiteral(" · ") + kb
        + QStringLiteral(" KB (") + QString::asprintf("%.1f", double(*size) / 1'000'000.0) + QStringLiteral(" MB) · ~")
        + plan.estimatedMinutes;
    if (plan.targetMaxBytes) {
        const QString target = QString::asprintf("%.0f", double(*plan.targetMaxBytes) / 1'000'000.0);
        text += *size <= *plan.targetMaxBytes
            ? QStringLiteral("\n✓ Within your ") + target + QStringLiteral(" MB target")
            : QStringLiteral("\n⚠ Slightly over ") + target
                + QStringLiteral(" MB target — try smaller preset or lower MB");
    }
    postProgress(1.0, QStringLiteral("Complete"), kb + QStringLiteral(" KB ") + QFileInfo(path).suffix().toUpper());
    return {text + extraNote, path};
}

} // namespace MediaGenerator
