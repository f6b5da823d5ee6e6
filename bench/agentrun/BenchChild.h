#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <vector>

// A child process of the benchmark: the benchmark itself in a child mode, the shipped
// program or the empty window. Children speak in lines "<WORD> <number>...".
struct BenchChild {
    struct Output {
        bool ok = false;
        std::int64_t startedNs = 0;
        std::map<QString, std::vector<std::vector<long long>>> lines; // first word -> numbers of each line

        bool has(const char* word) const { return lines.count(QString::fromLatin1(word)) > 0; }
        const std::vector<std::vector<long long>>& all(const char* word) const;
        long long first(const char* word, long long otherwise = -1) const;
    };

    // Runs the child to its end (killed after `timeoutSeconds`); its stderr goes to `logFile`.
    static Output run(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
                      const QString& logFile, int timeoutSeconds);
    // Starts the child and waits for its "FIRST_FRAME" line; the child goes on running.
    // Returns the start-to-frame milliseconds, or -1 (the child is then killed).
    static double startToFirstFrame(QProcess& child, const QString& program, const QStringList& arguments,
                                    const QProcessEnvironment& environment, const QString& logFile, int timeoutSeconds);
    static void stop(QProcess& child);
    static void parseInto(Output& output, const QByteArray& text);
};
