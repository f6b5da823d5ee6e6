#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The media studio's command-line tools (ffmpeg, ffprobe, the system voice), each run
// with an argument list through the shell runner, never through a shell, so that no
// prompt, narration or path can change what runs. Blocking; quitting the application
// stops a run, stopping an agent run does not.
namespace MediaCommand {

// The runner's text of one run of `program` with `arguments`, in `workingDirectory` when
// given; none when the program is not installed.
std::optional<QString> run(const QString& program, const QStringList& arguments,
                           const std::optional<QString>& workingDirectory = std::nullopt);

// The last `count` lines of `text` (a line break at its very end closes the last line).
QString lastLines(const QString& text, int count);

// A path as a line of an ffmpeg concat list: "file '<path>'", a quote inside written as
// '\'' so that the list reads back the same path.
QString concatLine(const QString& path);

// The text shown where ffmpeg is missing.
QString installFfmpegHint();

} // namespace MediaCommand
