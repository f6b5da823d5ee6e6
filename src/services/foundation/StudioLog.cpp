#include "services/foundation/StudioLog.h"

#include "platform/Clock.h"
#include "services/foundation/SecretRedactor.h"

#include <cstdio>
#include <mutex>

namespace {

struct LogState {
    std::mutex lock;
    QList<StudioLogEntry> entries;
};

LogState& logState()
{
    static LogState instance;
    return instance;
}

} // namespace

namespace StudioLog {

// Every line is masked here, whoever logs it: the log is shown in the settings, copied
// into reports and echoed to standard error.
void append(const QString& level, const QString& rawMessage)
{
    const QString message = SecretRedactor::redact(rawMessage);
    StudioLogEntry entry{QUuid::createUuid(), level, message, Clock::shared().now()};
    {
        LogState& s = logState();
        std::lock_guard guard(s.lock);
        s.entries.prepend(std::move(entry));
        if (s.entries.size() > StudioLog::kMaxEntries)
            s.entries.resize(StudioLog::kMaxEntries);
    }
    if (level == QLatin1String("ERROR")) {
        const QByteArray line = "[DUZIVE ERROR] " + message.toUtf8() + '\n';
        std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    }
}

void info(const QString& message) { append(QStringLiteral("INFO"), message); }
void warn(const QString& message) { append(QStringLiteral("WARN"), message); }
void error(const QString& message) { append(QStringLiteral("ERROR"), message); }

QList<StudioLogEntry> entries()
{
    LogState& s = logState();
    std::lock_guard guard(s.lock);
    return s.entries;
}

void clear()
{
    LogState& s = logState();
    std::lock_guard guard(s.lock);
    s.entries.clear();
}

QString recentText(int limit)
{
    const QList<StudioLogEntry> copy = entries();
    if (limit <= 0)
        return {};
    const qsizetype start = qMax<qsizetype>(0, copy.size() - limit);
    QStringList lines;
    for (qsizetype i = start; i < copy.size(); ++i)
        lines << QLatin1Char('[') + copy[i].level + QStringLiteral("] ") + copy[i].message;
    return lines.join(QLatin1Char('\n'));
}

} // namespace StudioLog
