/*
 * Makes a video out of still images: it renders a series of frames through generateImage(), lists
 * the usable ones in a concat file and has ffmpeg assemble them. If the first frame fails the run
 * ends with that image's message, while a later failure only leaves its frame out. The result is
 * judged by whether the video file exists afterwards.
 */
#include "services/media/MediaGenerator.h"

#include "platform/AtomicFileWriter.h"
#include "platform/Clock.h"
#include "platform/PathText.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/media/MediaCommand.h"
#include "services/media/MediaConfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace MediaGenerator {

namespace {

QString secondsSince1970()
{
    return QString::number(Clock::shared().now().toSecsSinceEpoch());
}

int videoFrameCount(int seconds)
{
    // Two frames per second, held between 4 and 16: 1 second gives 4, 4 seconds give 8 and 10
    // seconds give 16. Widening before the multiplication keeps a huge count from overflowing int.
    return int(std::clamp<qint64>(2 * qint64(seconds), 4, 16));
}

QStringList videoEncoderArguments(const QString& listPath, int seconds, const QString& videoPath)
{
    // The "-safe 0" pair lets the list name absolute paths. The filter fits each frame into
    // 1280x720 and centres it on padding, so a 1024x1024 frame becomes 720x720 with 280 pixels on
    // either side.
    return {QStringLiteral("-y"),
            QStringLiteral("-f"),
            QStringLiteral("concat"),
            QStringLiteral("-safe"),
            QStringLiteral("0"),
            QStringLiteral("-i"),
            listPath,
            QStringLiteral("-vf"),
            QStringLiteral("scale=1280:720:force_original_aspect_ratio=decrease,pad=1280:720:(ow-iw)/2:(oh-ih)/2,"
                           "format=yuv420p"),
            QStringLiteral("-c:v"),
            QStringLiteral("libx264"),
            QStringLiteral("-pix_fmt"),
            QStringLiteral("yuv420p"),
            QStringLiteral("-t"),
            QString::number(seconds),
            videoPath};
}

} // namespace

MediaOutcome generateVideo(const QString& prompt, const QString& style, const std::optional<QString>& savePath,
                           int seconds)
{
    const QString outputDir = MediaConfig::outputDir();
    QDir().mkpath(outputDir);
    const QString videoPath = savePath
        ? WorkspaceBoundaryGuard::normalizeWorkspacePath(*savePath)
        : PathText::join(outputDir, QStringLiteral("vid_") + secondsSince1970() + QStringLiteral(".mp4"));
    const int frameCount = videoFrameCount(seconds);
    const QString frameDir = PathText::join(outputDir, QStringLiteral("frames_") + secondsSince1970());
    QDir().mkpath(frameDir);

    QStringList kept;
    for (int i = 0; i < frameCount; ++i) {
        const QString framePath = PathText::join(frameDir, QString::asprintf("frame_%03d.png", i));
        ImageRequest frame;
        // The frame number goes into the prompt so that each frame asks for a different picture.
        frame.prompt = styledPrompt(prompt, style) + QStringLiteral(", camera angle variation ") + QString::number(i)
            + QStringLiteral(", cinematic");
        frame.style = style;
        frame.savePath = framePath;
        frame.format = QStringLiteral("png");
        const ImageOutcome image = generateImage(frame);
        // A frame counts only if it is at the exact path the list will name.
        if (image.file && QFileInfo(framePath).isFile())
            kept.append(framePath);
        else if (i == 0)
            return {image.text, std::nullopt};
    }

    QString list;
    for (const QString& frame : kept)
        list += MediaCommand::concatLine(frame) + QLatin1Char('\n');
    const QString listPath = PathText::join(frameDir, QStringLiteral("list.txt"));
    (void)AtomicFileWriter::write(listPath, list.toUtf8());

    // A file left at the target by an earlier run would pass for this video.
    QFile::remove(videoPath);
    const std::optional<QString> run
        = MediaCommand::run(QStringLiteral("ffmpeg"), videoEncoderArguments(listPath, seconds, videoPath));
    // No value from the run is answered with the installation hint.
    const QString output = run ? MediaCommand::lastLines(*run, 5) : MediaCommand::installFfmpegHint();
    if (!QFileInfo(videoPath).isFile())
        return {QStringLiteral("Video assembly failed:\n") + output, std::nullopt};
    // Reached only once the video exists; a failed assembly keeps its frames and list.
    QDir(frameDir).removeRecursively();
    return {QStringLiteral("✅ Video saved → ") + videoPath + QLatin1Char('\n') + output, videoPath};
}

} // namespace MediaGenerator
