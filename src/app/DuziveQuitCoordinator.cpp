/*
 * Turns window closes and quit requests into one confirmed shutdown. A close event passes the
 * filter to windowShouldClose, a quit command enters at requestTerminate, and both ask through
 * presentQuitDialog unless confirmation is suppressed. After a yes the process manager's shutdown
 * runs to its end before the terminate function is called, so the event loop stops only when the
 * steps are done.
 */
#include "app/DuziveQuitCoordinator.h"

#include "app/DuziveProcessManager.h"
#include "platform/Dialogs.h"
#include "services/foundation/StudioLog.h"

#include <QCloseEvent>
#include <QCoreApplication>

namespace {

const QString kConfirmedReason = QStringLiteral("user confirmed quit");

// Hands every close event of an attached window to the coordinator.
class QuitCoordinatorCloseFilter : public QObject {
public:
    explicit QuitCoordinatorCloseFilter(DuziveQuitCoordinator& coordinator) : m_coordinator(coordinator) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // False lets the event go on to the window; the widget test also makes the cast below
        // valid.
        if (event->type() != QEvent::Close || !watched->isWidgetType())
            return false;
        if (m_coordinator.windowShouldClose(static_cast<QWidget*>(watched)))
            return false;
        // Ignoring the event tells Qt that the close was refused, and returning true keeps the
        // window from handling it itself.
        event->ignore();
        return true;
    }

private:
    DuziveQuitCoordinator& m_coordinator;
};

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

// The process manager is constructed as an argument here, before the coordinator is complete, so
// it is destroyed later and the reference held to it stays valid.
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
    , m_closeFilter(std::make_unique<QuitCoordinatorCloseFilter>(*this))
{
}

DuziveQuitCoordinator::~DuziveQuitCoordinator() = default;

void DuziveQuitCoordinator::attachWindow(QWidget* window)
{
    // DuziveAppDelegate offers the same windows again whenever a window gains focus, so a repeated
    // call must change nothing.
    if (!window || isAttached(window))
        return;
    // Entries of destroyed windows have turned null and are dropped before the list grows.
    m_attachedWindows.removeAll(nullptr);
    m_attachedWindows.append(window);
    window->installEventFilter(m_closeFilter.get());
}

bool DuziveQuitCoordinator::isAttached(const QWidget* window) const
{
    for (const QPointer<QWidget>& attached : m_attachedWindows) {
        if (attached && attached.data() == window)
            return true;
    }
    return false;
}

// True lets the window close. After a confirmed question the answer is still false: the window is
// only hidden, and the program ends through the terminate function.
bool DuziveQuitCoordinator::windowShouldClose(QWidget* window)
{
    const bool suppressed = m_suppressConfirmation;
    if (suppressed) {
        m_processes.shutdownAll(kConfirmedReason);
        m_terminate();
        return true;
    }
    if (!m_quitDialogVisible && presentQuitDialog(Source::closeWindow)) {
        // Hidden before the shutdown, which blocks this thread while children get their grace.
        if (window)
            window->hide();
        // Set before requestTerminate, which would otherwise ask a second time. The shutdown it
        // requests again does nothing, having already run.
        m_suppressConfirmation = true;
        m_processes.shutdownAll(kConfirmedReason);
        requestTerminate();
    }
    return false;
}

// False means the user cancelled or a question is already open; nothing has been stopped then.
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
    // A second request while the question is open counts as not confirmed, so two dialogs never
    // stand side by side.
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
