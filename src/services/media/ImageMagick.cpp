/*
 * Builds the argument lists for ImageMagick's convert and runs it through the shell runner,
 * blocking until it ends.
 */
#include "services/media/ImageMagick.h"

#include "platform/PlatformPaths.h"
#include "platform/WorkPool.h"
#include "services/tools/ShellRunner.h"

#include <QStringList>

namespace ImageMagick {

namespace {

QString magickConvert(const QStringList& arguments)
{
    QString executable = Executables::find(QStringLiteral("convert"));
    // Not installed: the runner answers that it could not start it.
    if (executable.isEmpty())
        executable = QStringLiteral("convert");
    return ToolExecutor::shellDetached(executable, arguments, std::nullopt, &WorkPool::shutdownToken());
}

} // namespace

QString resizeExactly(const QString& path, int width, int height)
{
    // The trailing ! makes convert ignore the aspect ratio: 640 and 480 give "640x480!".
    const QString geometry = QString::number(width) + QLatin1Char('x') + QString::number(height) + QLatin1Char('!');
    return magickConvert({path, QStringLiteral("-resize"), geometry, path});
}

QString exportJpeg(const QString& input, const QString& output, int quality)
{
    // The jpeg: prefix sets the output format, which convert would otherwise take from the file's
    // extension.
    return magickConvert(
        {input, QStringLiteral("-quality"), QString::number(quality), QStringLiteral("jpeg:") + output});
}

} // namespace ImageMagick
