#include "app/DuziveQuitCoordinator.h"

#include "app/DuziveProcessManager.h"
#include "platform/Dialogs.h"
#include "services/foundation/StudioLog.h"

#include <QCoreApplication>

namespace {

const QString kConfirmedReason = QStringLiteral("user confirmed quit");

} // namespace

QString DuziveQuitCoordinator::toRaw(Source source)
{
    switch (source) {
    case Source::cmdQ:
        return QStringLiteral("Cmd+Q");
    case Source::quitMenu:
        return QStringLiteral("Quit menu");
    case Source::closeWindow:
        return QStringLiteral("Close window");
    case Source::autoUpdate:
        return QStringLiteral("Auto-update");
    case Source::installerGate:
        return QStringLiteral("Installer gate");
    }
    return {};
}

DuziveQuitCoordinator& DuziveQuitCoordinator::shared()
{
    // quit(), not exit(): main() goes on after the event loop with the rest of the
    // shutdown (the work pool, the defaults).
    static DuziveQuitCoordinator coordinator(DuziveProcessManager::shared(), [] { QCoreApplication::quit(); });
    return coordinator;
}

DuziveQuitCoordinator::DuziveQuitCoordinator(DuziveProcessManager& processes, std::function<void()> terminate)
    : m_processes(processes)
    , m_terminate(std::move(terminate))
{
}

bool DuziveQuitCoordinator::requestTerminate()
{
    if (!m_suppressConfirmation) {
        if (!presentQuitDialog(Source::cmdQ))
            return false;
        // A confirmed quit is not asked about again, whatever asks next.
        m_suppressConfirmation = true;
    }
    m_processes.shutdownAll(kConfirmedReason);
    m_terminate();
    return true;
}

bool DuziveQuitCoordinator::presentQuitDialog(Source source)
{
    if (m_quitDialogVisible)
        return false;
    m_quitDialogVisible = true;
    StudioLog::info(QStringLiteral("Quit prompt (%1)").arg(toRaw(source)));
    const bool confirmed = Dialogs::question(QStringLiteral("Quit DUZIVE?"),
                                             QStringLiteral("Any running builds, agent tasks, and GPU jobs will stop."),
                                             QStringLiteral("Quit"), QStringLiteral("Cancel"));
    m_quitDialogVisible = false;
    return confirmed;
}
