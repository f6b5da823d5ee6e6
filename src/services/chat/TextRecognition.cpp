#include "services/chat/TextRecognition.h"

#include "platform/PlatformPaths.h"
#include "platform/ProcessRunner.h"

#include <QDir>
#include <QImage>
#include <QTemporaryFile>

namespace TextRecognition {

namespace {

Result failure(const QString& error)
{
    Result result;
    result.error = error;
    return result;
}

// The last line tesseract wrote to standard error, its own words for the failure.
QString lastLine(const QString& output)
{
    const QStringList lines = output.split(u'\n', Qt::SkipEmptyParts);
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        const QString line = it->trimmed();
        if (!line.isEmpty())
            return line;
    }
    return {};
}

} // namespace

Result recognize(const QImage& image, const CancelToken* cancel, std::chrono::milliseconds timeLimit)
{
    const QString tesseract = Executables::find(QStringLiteral("tesseract"));
    if (tesseract.isEmpty())
        return failure(QStringLiteral("tesseract is not installed"));

    // The bitmap goes to tesseract as PNG, whatever format the file had: Qt may read
    // formats that tesseract cannot.
    QTemporaryFile bitmap(QDir::tempPath() + QStringLiteral("/duzive-ocr-XXXXXX.png"));
    if (!bitmap.open() || !image.save(&bitmap, "PNG") || !bitmap.flush())
        return failure(QStringLiteral("could not hand the image to tesseract"));
    bitmap.close();

    ProcessRunner::Options options;
    options.executable = tesseract;
    options.arguments = {bitmap.fileName(), QStringLiteral("stdout")};
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // One thread: a chat image is small, and the machine is shared with builds.
    environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    options.environment = environment;
    options.mergeErrors = false;
    options.timeLimit = timeLimit;
    options.cancel = cancel;
    const ProcessRunner::Result run = ProcessRunner::run(options);
    switch (run.ending) {
    case ProcessRunner::Ending::FailedToStart:
        return failure(run.error);
    case ProcessRunner::Ending::Cancelled:
        return failure(QStringLiteral("cancelled"));
    case ProcessRunner::Ending::TimedOut:
        return failure(QStringLiteral("timed out"));
    case ProcessRunner::Ending::Exited:
        break;
    }
    if (run.crashed || run.exitCode != 0) {
        const QString reason = lastLine(run.errorOutput);
        return failure(reason.isEmpty() ? QStringLiteral("tesseract exited with status %1").arg(run.exitCode) : reason);
    }

    Result result;
    result.ok = true;
    for (const QString& line : run.output.split(u'\n')) {
        // Tesseract ends each page with a form feed.
        const QString trimmed = QString(line).remove(u'\f').trimmed();
        if (!trimmed.isEmpty())
            result.lines.append(trimmed);
    }
    return result;
}

} // namespace TextRecognition
