/*
 * Runs ffmpeg once per target format on the finished video, one run after the other, then looks on
 * disk for each output to build the report. The call therefore lasts as long as both conversions
 * together.
 */
#include "services/media/VideoExporter.h"

#include "services/media/MediaCommand.h"

#include <QFileInfo>
#include <QStringList>

namespace VideoExporter {

QString exportAllFormats(const QString& videoPath, const QString& title)
{
    struct Format {
        const char* extension;
        QStringList options;
    };
    const Format formats[] = {
        {"mov", {QStringLiteral("-c"), QStringLiteral("copy")}},
        {"webm",
         {QStringLiteral("-c:v"), QStringLiteral("libvpx-vp9"), QStringLiteral("-c:a"), QStringLiteral("libopus"),
          QStringLiteral("-b:v"), QStringLiteral("2M")}},
    };
    const QString folder = QFileInfo(videoPath).path();
    QStringList lines;
    for (const Format& format : formats) {
        const QString extension = QLatin1String(format.extension);
        const QString output = folder + QLatin1Char('/') + title + QLatin1Char('.') + extension;
        // ffmpeg applies options to the file named after them, so the format's options must stand
        // between the input and the output. "-y" overwrites an earlier copy; without it ffmpeg
        // would ask first.
        MediaCommand::run(QStringLiteral("ffmpeg"),
                          QStringList{QStringLiteral("-y"), QStringLiteral("-i"), videoPath} + format.options
                              + QStringList{output});
        if (QFileInfo::exists(output))
            lines.append(QStringLiteral("  • ") + extension.toUpper() + QStringLiteral(" → ") + output);
    }
    return lines.isEmpty() ? QString() : QStringLiteral("Local exports:\n") + lines.join(QLatin1Char('\n'));
}

} // namespace VideoExporter
