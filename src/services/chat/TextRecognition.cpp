#include "services/chat/TextRecognition.h"

#include "platform/CancelToken.h"
#include "platform/PlatformPaths.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QProcess>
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
QString lastLine(const QByteArray& output)
{
    const QStringList lines = QString::fromUtf8(output).split(u'\n', Qt::SkipEmptyParts);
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

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // One thread: a chat image is small, and the machine is shared with builds.
    environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    process.start(tesseract, {bitmap.fileName(), QStringLiteral("stdout")});
    if (!process.waitForStarted())
        return failure(process.errorString());

    const QDeadlineTimer deadline(timeLimit);
    while (!process.waitForFinished(50)) {
        if (process.state() == QProcess::NotRunning)
            break;
        if ((cancel && cancel->isCancelled()) || deadline.hasExpired()) {
            process.kill();
            process.waitForFinished();
            return failure(cancel && cancel->isCancelled() ? QStringLiteral("cancelled")
                                                           : QStringLiteral("timed out"));
        }
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QString reason = lastLine(process.readAllStandardError());
        return failure(reason.isEmpty() ? QStringLiteral("tesseract exited with status %1").arg(process.exitCode())
                                        : reason);
    }

    Result result;
    result.ok = true;
    const QString text = QString::fromUtf8(process.readAllStandardOutput());
    for (const QString& line : text.split(u'\n')) {
        // Tesseract ends each page with a form feed.
        const QString trimmed = QString(line).remove(u'\f').trimmed();
        if (!trimmed.isEmpty())
            result.lines.append(trimmed);
    }
    return result;
}

} // namespace TextRecognition
