/*
 * Runs child processes and turns the lines they print into lists of numbers looked up by word.
 * Both ways of running one go through prepare(), note the time just before the launch and hand
 * standard output to parseInto(). run() waits for the end and judges the exit, while
 * startToFirstFrame() returns as soon as the frame is reported, leaving the caller a live process
 * to end with stop().
 */
#include "BenchChild.h"

#include "BenchClock.h"

#include <QElapsedTimer>
#include <cstdio>

const std::vector<std::vector<long long>>& BenchChild::Output::all(const char* word) const
{
    // An unknown word gets this shared empty list, which outlives the call; other results refer
    // into the Output and last no longer than it does.
    static const std::vector<std::vector<long long>> none;
    const auto found = lines.find(QString::fromLatin1(word));
    return found == lines.end() ? none : found->second;
}

long long BenchChild::Output::first(const char* word, long long otherwise) const
{
    const auto& found = all(word);
    return found.empty() || found.front().empty() ? otherwise : found.front().front();
}

// Appends, so a word printed twice keeps both lines in order. Text that is no number becomes 0:
// "RSS 12 x" is stored under RSS as {12, 0}.
void BenchChild::parseInto(Output& output, const QByteArray& text)
{
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> words = line.trimmed().split(' ');
        if (words.isEmpty() || words.first().isEmpty())
            continue;
        std::vector<long long> numbers;
        for (qsizetype i = 1; i < words.size(); ++i)
            numbers.push_back(words[i].toLongLong());
        output.lines[QString::fromLatin1(words.first())].push_back(numbers);
    }
}

namespace {

void prepare(QProcess& child, const QProcessEnvironment& environment, const QString& logFile)
{
    child.setProcessEnvironment(environment);
    if (qEnvironmentVariableIsSet("BENCH_DEBUG"))
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    else
        child.setStandardErrorFile(logFile, QIODevice::Append);
}

} // namespace

BenchChild::Output BenchChild::run(const QString& program, const QStringList& arguments,
                                   const QProcessEnvironment& environment, const QString& logFile, int timeoutSeconds)
{
    Output output;
    QProcess child;
    prepare(child, environment, logFile);
    output.startedNs = BenchClock::monotonicNs();
    child.start(program, arguments);
    // The two waits add up: up to 30 seconds to start, then the caller's timeout. On failure the
    // Output goes back with ok false and no lines.
    if (!child.waitForStarted(30'000) || !child.waitForFinished(timeoutSeconds * 1000)) {
        stop(child);
        std::fprintf(stderr, "agent bench: %s %s did not finish (log: %s)\n", qPrintable(program),
                     qPrintable(arguments.join(QLatin1Char(' '))), qPrintable(logFile));
        return output;
    }
    parseInto(output, child.readAllStandardOutput());
    // A crashed child has no meaningful exit code, so the exit status is tested first. Lines
    // printed before a failure stay readable.
    output.ok = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    if (!output.ok)
        std::fprintf(stderr, "agent bench: %s %s ended with status %d (log: %s)\n", qPrintable(program),
                     qPrintable(arguments.join(QLatin1Char(' '))), child.exitCode(), qPrintable(logFile));
    return output;
}

double BenchChild::startToFirstFrame(QProcess& child, const QString& program, const QStringList& arguments,
                                     const QProcessEnvironment& environment, const QString& logFile, int timeoutSeconds)
{
    prepare(child, environment, logFile);
    const std::int64_t started = BenchClock::monotonicNs();
    child.start(program, arguments);
    QByteArray seen;
    QElapsedTimer waited;
    waited.start();
    while (child.state() != QProcess::NotRunning && waited.elapsed() < timeoutSeconds * 1000) {
        child.waitForReadyRead(100);
        seen += child.readAllStandardOutput();
        // A fresh Output each turn, because all text so far is parsed again and a kept one would
        // collect the earlier lines twice.
        Output output;
        parseInto(output, seen);
        const long long frame = output.first("FIRST_FRAME");
        // The child's stamp must come from the same monotonic clock: started at 5,000,000,000 and
        // frame at 5,250,000,000 give 250.0 ms.
        if (frame > 0)
            return double(frame - started) / 1e6;
    }
    std::fprintf(stderr, "agent bench: %s painted no first frame (log: %s)\n", qPrintable(program), qPrintable(logFile));
    stop(child);
    return -1;
}

void BenchChild::stop(QProcess& child)
{
    if (child.state() == QProcess::NotRunning)
        return;
    child.kill();
    child.waitForFinished(10'000);
}
