#include "services/tools/TerminalStream.h"

#include "services/tools/ToolContext.h"

#include <memory>
#include <atomic>

namespace ToolExecutor {

namespace {

// The slot is written by the engine on the main thread and read by every run's worker,
// so it is swapped whole and the handler is called from the reader's own copy.
std::atomic<std::shared_ptr<const TerminalStreamHandler>>& slot()
{
    static std::atomic<std::shared_ptr<const TerminalStreamHandler>> handler;
    return handler;
}

std::shared_ptr<const TerminalStreamHandler> currentHandler()
{
    return slot().load();
}

} // namespace

void setTerminalStreamHandler(TerminalStreamHandler handler)
{
    auto next = handler ? std::make_shared<const TerminalStreamHandler>(std::move(handler))
                        : std::shared_ptr<const TerminalStreamHandler>();
    slot().store(std::move(next));
}

TerminalStreamHandler terminalStreamHandler()
{
    const auto handler = currentHandler();
    return handler ? *handler : TerminalStreamHandler();
}

bool hasTerminalSink()
{
    const ToolContext* context = ToolContext::current();
    return (context && context->sink) || bool(currentHandler());
}

void emitTerminalEvent(TerminalStreamEvent event)
{
    const ToolContext* context = ToolContext::current();
    if (context)
        event.runId = context->runId;
    if (context && context->sink) {
        context->sink(event);
        return;
    }
    if (const auto handler = currentHandler())
        (*handler)(event);
}

const QStringList& terminalStreamingTools()
{
    static const QStringList tools{
        QStringLiteral("run_terminal"),        QStringLiteral("build_project"),
        QStringLiteral("build_game"),          QStringLiteral("xcode_run"),
        QStringLiteral("xcode_fix_signing"),   QStringLiteral("run_project_tests"),
        QStringLiteral("test_project"),        QStringLiteral("ssh_run"),
        QStringLiteral("scaffold_project"),    QStringLiteral("install_cron"),
        QStringLiteral("deploy_web_fix"),      QStringLiteral("vadudev_ozu"),
        QStringLiteral("server_clone_ops"),    QStringLiteral("launch_mac_app"),
        QStringLiteral("open_xcode"),          QStringLiteral("build_windows_project"),
        QStringLiteral("run_windows_project"), QStringLiteral("build_windows_setup"),
        QStringLiteral("build_rom"),           QStringLiteral("run_rom"),
        QStringLiteral("debug_rom"),           QStringLiteral("import_rom"),
        QStringLiteral("scaffold_rom_studio"),
    };
    return tools;
}

} // namespace ToolExecutor
