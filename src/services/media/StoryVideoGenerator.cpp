/*
 * Builds a narrated video from a topic by running the image pipeline, the speech service and
 * ffmpeg one after another in a single work folder. createStoryVideo finishes each scene's
 * picture, audio, subtitle and clip before it starts the next, collecting clip paths and subtitle
 * cues on the way. It then joins the clips, writes the subtitles and metadata for the whole video
 * and exports the copies. A failed picture, voice, clip or join ends the run with a message and no
 * file. The scene's base path ties the steps together, since each finds its input under that name.
 */
#include "services/media/StoryVideoGenerator.h"

#include "platform/AtomicFileWriter.h"
#include "platform/Clock.h"
#include "platform/PathText.h"
#include "platform/Text.h"
#include "services/foundation/PlatformWords.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/media/MediaCommand.h"
#include "services/media/MediaConfig.h"
#include "services/media/StoryScriptBuilder.h"
#include "services/media/TTSService.h"
#include "services/media/VideoExporter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <cmath>

namespace StoryVideoGenerator {

namespace {

// Times are in seconds. They count from the clip's own start in a scene's subtitle file, and from
// the start of the whole video in the collected cues.
struct StoryCue {
    double start = 0;
    double end = 0;
    QString narration;
};

// One SubRip block with a single line break at its end. The blank line that must part two blocks
// comes from the caller's join.
QString storyCueText(int number, const StoryCue& cue)
{
    return QString::number(number) + QLatin1Char('\n') + formatSRT(cue.start) + QStringLiteral(" --> ")
        + formatSRT(cue.end) + QLatin1Char('\n') + cue.narration + QLatin1Char('\n');
}

std::optional<double> audioDuration(const QString& path)
{
    const std::optional<QString> output
        = MediaCommand::run(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"),
                                                        QStringLiteral("-show_entries"), QStringLiteral("format=duration"),
                                                        QStringLiteral("-of"), QStringLiteral("csv=p=0"), path});
    if (!output)
        return std::nullopt;
    bool ok = false;
    const double seconds = Text::trimmed(*output).toDouble(&ok);
    if (!ok || !std::isfinite(seconds) || seconds < 0)
        return std::nullopt;
    return seconds;
}

// The subtitle file is named relative to the clip's working folder: a bare scene name
// needs no escaping inside the filter, whatever characters the folder's path holds.
QStringList clipArguments(const QString& base, const QString& audio, const QString& subtitleName, double length)
{
    // `-loop 1` makes the picture endless, so `-shortest` and `-t` are what end the clip. The
    // filter fits the picture inside 1920×1080 and centres it: a square one becomes 1080×1080 with
    // bars of (1920 - 1080) / 2 = 420 at either side. Subtitles come after the padding and are
    // therefore placed on the full frame.
    return {QStringLiteral("-y"),
            QStringLiteral("-loop"),
            QStringLiteral("1"),
            QStringLiteral("-i"),
            base + QStringLiteral(".png"),
            QStringLiteral("-i"),
            audio,
            QStringLiteral("-vf"),
            QStringLiteral("scale=1920:1080:force_original_aspect_ratio=decrease,pad=1920:1080:(ow-iw)/2:(oh-ih)/2,"
                           "subtitles=")
                + subtitleName,
            QStringLiteral("-c:v"),
            QStringLiteral("libx264"),
            QStringLiteral("-tune"),
            QStringLiteral("stillimage"),
            QStringLiteral("-c:a"),
            QStringLiteral("aac"),
            QStringLiteral("-b:a"),
            QStringLiteral("192k"),
            QStringLiteral("-pix_fmt"),
            QStringLiteral("yuv420p"),
            QStringLiteral("-shortest"),
            QStringLiteral("-t"),
            QString::number(length, 'g', QLocale::FloatingPointShortest),
            base + QStringLiteral(".mp4")};
}

// The write's result is dropped on purpose, so the run goes on without word of a failure here.
void writeText(const QString& path, const QString& text)
{
    (void)AtomicFileWriter::write(path, text.toUtf8());
}

} // namespace

QString formatSRT(double seconds)
{
    // 3661.25 gives 3661 whole seconds and 250 milliseconds, hence "01:01:01,250". The fraction is
    // below 1, so cutting it cannot produce 1000 and spill over the three digits.
    const qint64 whole = qint64(std::floor(seconds));
    const qint64 millis = qint64(std::floor((seconds - double(whole)) * 1000.0));
    return QString::asprintf("%02lld:%02lld:%02lld,%03lld", whole / 3600, (whole % 3600) / 60, whole % 60, millis);
}

QString safeTitle(const QString& title)
{
    // One "_" per code point, as a regular expression over the title replaces them.
    QString safe;
    safe.reserve(title.size());
    for (const char32_t c : title.toUcs4()) {
        // The ranges are spelled out because a general letter test would let accented letters
        // through. "Go 2!" becomes "Go_2_", and an emoji made of two UTF-16 units becomes one "_".
        const bool allowed = (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9')
            || c == U'_' || c == U'-';
        safe += allowed ? QChar(char16_t(c)) : QLatin1Char('_');
    }
    // By now each character is a single ASCII unit, so the cut cannot split one.
    return safe.left(60);
}

MediaGenerator::MediaOutcome createStoryVideo(const QString& topic, const std::optional<QString>& title,
                                              const std::optional<QString>& saveDir)
{
    QString work;
    if (saveDir) {
        work = WorkspaceBoundaryGuard::normalizeWorkspacePath(*saveDir);
    } else {
        work = PathText::join(MediaConfig::outputDir(),
                              QStringLiteral("story_") + QString::number(Clock::shared().now().toSecsSinceEpoch()));
        QDir().mkpath(work);
    }
    const QString storyTitle = title ? *title : Text::prefix(topic, 80);
    const QList<StoryScene> scenes = StoryScriptBuilder::scenes(topic);

    double start = 0;
    QStringList clips;
    QList<StoryCue> cues;
    for (qsizetype i = 0; i < scenes.size(); ++i) {
        const StoryScene& scene = scenes.at(i);
        const QString n = QString::number(i + 1);
        // Two digits at least, counted from 1: scene_01. The name holds nothing that the subtitle
        // filter would need escaped, which is why it can be passed there bare.
        const QString name = QString::asprintf("scene_%02lld", qint64(i + 1));
        const QString base = PathText::join(work, name);

        MediaGenerator::ImageRequest picture;
        picture.prompt = scene.imagePrompt;
        picture.style = QStringLiteral("photorealistic");
        picture.savePath = base + QStringLiteral(".png");
        picture.format = QStringLiteral("png");
        QFile::remove(base + QStringLiteral(".png")); // likewise the picture
        const MediaGenerator::ImageOutcome image = MediaGenerator::generateImage(picture);
        // Both are required: the pipeline must report a file, and it must lie at the exact path
        // that the clip's ffmpeg call reads.
        if (!image.file || !QFileInfo(base + QStringLiteral(".png")).isFile())
            return {QStringLiteral("Scene ") + n + QStringLiteral(" image failed:\n") + image.text, std::nullopt};

        const std::optional<QString> audio = TTSService::synthesize(scene.narration, base + QStringLiteral(".mp3"));
        if (!audio)
            return {QStringLiteral("Scene ") + n + PlatformWords::forHost(QStringLiteral(" voice failed — install ffmpeg: brew install ffmpeg")),
                    std::nullopt};
        // An unreadable duration does not stop the story; the scene is then timed as 5 seconds.
        const double length = audioDuration(*audio).value_or(5.0);

        // This file belongs to one clip, so its only cue is number 1 and starts at 0. The cue kept
        // below has the same length but begins at the running `start`.
        writeText(base + QStringLiteral(".srt"), storyCueText(1, {0, length, scene.narration}));
        cues.append({start, start + length, scene.narration});

        // Success is read from the clip's existence: one an earlier story left in a
        // reused folder must not stand in for a failed encode.
        QFile::remove(base + QStringLiteral(".mp4"));
        // The last argument makes `work` the working folder; without it the bare subtitle name
        // would not be found.
        MediaCommand::run(QStringLiteral("ffmpeg"),
                          clipArguments(base, *audio, name + QStringLiteral(".srt"), length + 0.3), work);
        if (!QFileInfo(base + QStringLiteral(".mp4")).isFile())
            return {QStringLiteral("Scene ") + n + QStringLiteral(" video assembly failed — need ffmpeg"), std::nullopt};
        clips.append(base + QStringLiteral(".mp4"));
        start += length + 0.5;
    }

    QString concat;
    // The order of this list is the order of the scenes in the video.
    for (const QString& clip : clips)
        concat += MediaCommand::concatLine(clip) + QLatin1Char('\n');
    const QString concatPath = PathText::join(work, QStringLiteral("concat.txt"));
    writeText(concatPath, concat);

    const QString fileTitle = safeTitle(storyTitle);
    const QString finalPath = work + QLatin1Char('/') + fileTitle + QStringLiteral(".mp4");
    QFile::remove(finalPath); // likewise the joined video
    // `-c copy` joins without encoding again, which needs clips of like codecs and frame size;
    // clipArguments gives them all the same settings. `-safe 0` lets the list hold absolute paths.
    const std::optional<QString> join = MediaCommand::run(
        QStringLiteral("ffmpeg"), {QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("concat"),
                                   QStringLiteral("-safe"), QStringLiteral("0"), QStringLiteral("-i"), concatPath,
                                   QStringLiteral("-c"), QStringLiteral("copy"), finalPath});
    // The file decides, not the command's result. That result just picks the message: the last
    // three lines of output, or the install hint when there is none.
    if (!QFileInfo(finalPath).isFile())
        return {QStringLiteral("Final merge failed:\n")
                    + (join ? MediaCommand::lastLines(*join, 3) : MediaCommand::installFfmpegHint()),
                std::nullopt};

    QStringList cueTexts;
    for (qsizetype k = 0; k < cues.size(); ++k)
        cueTexts.append(storyCueText(int(k + 1), cues.at(k)));
    // The same base name as the video, which lets common players pick up the subtitles by
    // themselves.
    const QString subtitlePath = work + QLatin1Char('/') + fileTitle + QStringLiteral(".srt");
    writeText(subtitlePath, cueTexts.join(QLatin1Char('\n')));
    writeText(PathText::join(work, QStringLiteral("video_metadata.txt")),
              QStringLiteral("Title: ") + storyTitle + QStringLiteral("\nDescription: AI-generated story video — ")
                  + topic + QStringLiteral("\nTags: AI, story, ") + Text::prefix(topic, 40)
                  + QStringLiteral("\nFiles: ") + finalPath);
    // Comes after the merge check because the copies are made from the joined file. The returned
    // text goes at the end of the success message.
    const QString copies = VideoExporter::exportAllFormats(finalPath, fileTitle);

    return {QStringLiteral("✅ STORY VIDEO COMPLETE (saved locally ") + PlatformWords::onThisMachine()
                + QStringLiteral(")\nTitle: ") + storyTitle + QStringLiteral("\nMain video → ") + finalPath
                + QStringLiteral("\nSubtitles → ") + subtitlePath + QStringLiteral("\nScenes: ")
                + QString::number(scenes.size()) + QStringLiteral(" with AI voice narration + images\n") + copies,
            finalPath};
}

} // namespace StoryVideoGenerator
