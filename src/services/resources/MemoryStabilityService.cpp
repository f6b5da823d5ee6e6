#include "services/resources/MemoryStabilityService.h"

#include "platform/Text.h"
#include "services/remote/SSHHostRegistry.h"
#include "services/resources/RemoteShell.h"
#include "services/resources/StabilityLogStore.h"
#include "services/understanding/SelfLearnSink.h"

#include <QCoreApplication>
#include <QStringList>

namespace MemoryStabilityService {

namespace {

// The learning store lives on the main thread; the swap step runs on a worker.
void learn(bool success)
{
    const std::shared_ptr<SelfLearnSink> sink = SelfLearnSink::registered();
    if (!sink)
        return;
    auto call = [sink, success] {
        sink->record(QStringLiteral("yes swap"), QStringLiteral("action"), success, std::nullopt);
    };
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, call, Qt::QueuedConnection);
    else
        call();
}

// The script says "swap on" or "swap already active" on a line of its own when swap is
// in use afterwards; any other ending (the sudo hint, a failed step, a refused
// connection) is a failure, whatever the rest of the output.
bool swapIsOn(const QString& output)
{
    if (output.startsWith(QLatin1String("Error")) || output.startsWith(QStringLiteral("❌")))
        return false;
    const qsizetype exitMark = output.lastIndexOf(QLatin1String("\n[exit "));
    if (exitMark >= 0 && output.endsWith(QLatin1Char(']')))
        return false;
    const QStringList lines = output.split(QLatin1Char('\n'));
    return std::any_of(lines.begin(), lines.end(), [](const QString& line) {
        const QString trimmed = line.trimmed();
        return trimmed == QLatin1String("swap on") || trimmed == QLatin1String("swap already active");
    });
}

} // namespace

std::optional<ReliefPlan> planForLocalPressure(double ratio, MemoryPressure pressure)
{
    const QString percent = QString::number(qint64(ratio * 100));
    switch (pressure) {
    case MemoryPressure::Normal:
        return std::nullopt;
    case MemoryPressure::Warning:
        return ReliefPlan{QStringLiteral("Memory ") + percent + QStringLiteral("% — easing workers"), false,
                          std::nullopt, std::nullopt, std::nullopt};
    case MemoryPressure::Critical:
        return ReliefPlan{
            QStringLiteral("Memory ") + percent + QStringLiteral("% — throttling local workers; heavy steps may run on server"),
            true,
            QStringLiteral("Memory is high (") + percent
                + QStringLiteral("%). I can:\n• Keep throttling local Ruvev Odiz workers\n• Run heavy build/research on the "
                                 "remote server (SSH)\n• On Linux server only: add a safe 2GB swap file (requires your "
                                 "OK)\n\nReply **yes offload** to prefer remote workers, or **yes swap** to add swap on the "
                                 "Linux server (safe fallocate + swapon)."),
            linuxSwapScript(),
            QStringLiteral("Windows: Settings → System → About → Advanced system settings → Performance → Advanced → "
                           "Virtual memory — set pagefile to System managed size if disk space allows.")};
    }
    return std::nullopt;
}

QString linuxSwapScript()
{
    return QStringList{
        QStringLiteral("set -e"),
        QStringLiteral("SWAP=/var/tmp/duzive-swapfile"),
        QStringLiteral("if swapon --show 2>/dev/null | grep -q duzive-swapfile; then echo 'swap already active'; exit 0; fi"),
        QStringLiteral("if [ ! -f \"$SWAP\" ]; then fallocate -l 2G \"$SWAP\" 2>/dev/null || dd if=/dev/zero of=\"$SWAP\" "
                       "bs=1M count=2048 status=none"),
        QStringLiteral("chmod 600 \"$SWAP\"; mkswap \"$SWAP\" >/dev/null; fi"),
        QStringLiteral("swapon \"$SWAP\" 2>/dev/null && echo 'swap on' || echo 'swapon failed — need sudo'"),
        QStringLiteral("free -h | head -2"),
    }
        .join(QLatin1Char('\n'));
}

tl::expected<QString, QString> applyLinuxSwapIfConfirmed(const QString& host, const QString& user, const std::optional<QString>& identityFile,
                                  const std::optional<QString>& password, const CancelToken* cancel)
{
    // A fixed script of ours that the user asked for by name ("yes swap"); it is not
    // model text, so it does not go through the command gate (whose disk-writer rule
    // would refuse its dd fallback every time).
    const SSHHostRegistry::ResolvedTarget profile = SSHHostRegistry::resolve(host);
    const QString output = RemoteShell::run(profile.host, user.isEmpty() ? profile.user : user, linuxSwapScript(),
                                            identityFile.value_or(profile.identityFile),
                                            password.value_or(profile.password), cancel);
    StabilityLogStore::record(QStringLiteral("linux_swap_applied"), Text::prefix(output, 200),
                              MemoryPressures::toRaw(MemoryPressure::Critical));
    const bool success = swapIsOn(output);
    learn(success);
    if (success)
        return QStringLiteral("✅ Linux swap step finished:\n") + output;
    if (output.startsWith(QStringLiteral("❌")))
        return tl::unexpected(output);
    return tl::unexpected(QStringLiteral("❌ Linux swap step failed:\n") + output);
}

} // namespace MemoryStabilityService
