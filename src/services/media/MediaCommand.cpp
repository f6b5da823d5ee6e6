/*
 * Runs media tools as blocking child processes that end when the application quits, and handles
 * the text around them: lastLines cuts the tail off a text and concatLine quotes a path for an
 * ffmpeg list.
 */
#include "services/media/MediaCommand.h"

#include "platform/PlatformPaths.h"
#include "platform/WorkPool.h"
#include "services/foundation/PlatformWords.h"
#include "services/tools/ShellRunner.h"

namespace MediaCommand {

std::optional<QString> run(const QString& program, const QStringList& arguments,
                           const std::optional<QString>& workingDirectory)
{
    const QString executable = Executables::find(program);
    if (executable.isEmpty())
        return std::nullopt;
    return ToolExecutor::shellDetached(executable, arguments, workingDirectory, &WorkPool::shutdownToken());
}

QString lastLines(const QString& text, int count)
{
    if (count <= 0)
        return {};
    qsizetype end = text.size();
    if (end > 0 && text.at(end - 1) == QLatin1Char('\n'))
        --end;
    // Scans backwards and stops just after the line break that precedes the wanted lines:
    // "a\nb\nc\n" with count 2 gives "b\nc". A text with fewer lines comes back whole, minus one
    // final line break.
    qsizetype start = end;
    int lines = 0;
    while (start > 0) {
        if (text.at(start - 1) == QLatin1Char('\n') && ++lines == count)
            break;
        --start;
    }
    return text.mid(start, end - start);
}

QString concatLine(const QString& path)
{
    QString escaped = path;
    escaped.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QStringLiteral("file '") + escaped + QLatin1Char('\'');
}

QString installFfmpegHint()
{
    return PlatformWords::forHost(QStringLiteral("Install ffmpeg: brew install ffmpeg"));
}

} // namespace MediaCommand
