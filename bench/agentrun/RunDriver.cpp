#include "RunDriver.h"

#include "AppUnderBench.h"

#include "app/MainWindow.h"
#include "app/VirovedAruzazApp.h"
#include "models/AgentMode.h"
#include "models/MainPanel.h"
#include "services/engine/AgentEngine.h"
#include "services/engine/live/LiveState.h"
#include "services/routing/ModelRegistry.h"
#include "services/tools/XcodeProjectNames.h"
#include "services/workspace/WorkspaceStore.h"
#include "views/chat/ChatPanelController.h"
#include "views/workspace/AgentCenterView.h"

#include <QDir>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <utility>

namespace {

constexpr auto kStallLimit = std::chrono::seconds(120);

const QString kFirstRequest
    = QStringLiteral("create a file note_001.md that says milk and bread, then create the next note files and check each");
const QString kContinueRequest = QStringLiteral("create the next note files that say milk and bread and check each");

bool debugging()
{
    return qEnvironmentVariableIsSet("BENCH_DEBUG");
}

[[noreturn]] void endChild(int status)
{
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}

} // namespace

namespace RunDriver {

namespace {

// What a user does before typing: Max mode in the toolbar and the project folder opened.
// Returns the chat panel of the workspace's agent column, the one its composer sends
// through, and the project folder.
std::pair<ChatPanelController*, QString> prepare(AppUnderBench& bench, ScriptedAgentModel& model, bool terminalPanel)
{
    VirovedAruzazApp& app = bench.app();
    const AgentCenterView* column = bench.window().findChild<AgentCenterView*>();
    ChatPanelController* controller
        = column ? column->findChild<ChatPanelController*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!controller) {
        std::fprintf(stderr, "agent bench: no chat panel in the main window\n");
        endChild(3);
    }
    app.registry().setAgentMode(AgentMode::max);
    // A project in the workspace's projects folder, where agents may write.
    const QString project = ToolExecutor::defaultProjectsRoot() + QStringLiteral("/BenchNotes");
    model.setProject(project);
    QDir().mkpath(project + QStringLiteral("/notes"));
    QDir().mkpath(project + QStringLiteral("/src"));
    app.workspace().openFolder(QUrl::fromLocalFile(project), false, false);
    if (terminalPanel)
        app.workspace().setMainPanel(MainPanel::terminal);
    return {controller, project};
}

std::function<void(const QString&)> typer(ChatPanelController* controller, LiveState& live)
{
    return [controller, &live](const QString& text) {
        controller->setInput(text);
        if (debugging())
            std::fprintf(stderr, "agent bench: typing, can send %d\n", int(controller->canSend()));
        controller->submit();
        if (debugging()) {
            QTimer::singleShot(5000, controller, [&live] {
                std::fprintf(stderr, "agent bench: 5 s later running %d, %d messages, status %s\n", int(live.isRunning()),
                             int(live.messages().size()), qPrintable(live.statusLine()));
            });
        }
    };
}

} // namespace

QString driveOnce(AppUnderBench& bench, ScriptedAgentModel& model, std::function<void()> ended,
                  std::function<void()> typing)
{
    const auto prepared = prepare(bench, model, false);
    ChatPanelController* const controller = prepared.first;
    LiveState& live = bench.app().agent().live();
    const auto typeRequest = typer(controller, live);
    auto started = std::make_shared<bool>(false);
    QObject::connect(&live, &LiveState::isRunningChanged, controller, [&live, started, ended] {
        if (live.isRunning()) {
            *started = true;
            return;
        }
        if (std::exchange(*started, false))
            ended();
    });
    QTimer::singleShot(2000, controller, [typeRequest, typing] {
        if (typing)
            typing();
        typeRequest(kFirstRequest);
    });
    return prepared.second;
}

void drive(AppUnderBench& bench, ScriptedAgentModel& model, int steps, bool terminalPanel)
{
    ChatPanelController* const controller = prepare(bench, model, terminalPanel).first;
    LiveState& live = bench.app().agent().live();
    const auto typeRequest = typer(controller, live);
    // Only the end of a run the benchmark typed counts: opening the folder switches the
    // chat, which announces "not running" too.
    auto started = std::make_shared<bool>(false);
    QObject::connect(&live, &LiveState::isRunningChanged, controller, [&live, &model, typeRequest, started, steps] {
        const int taken = model.stepsTaken();
        if (live.isRunning()) {
            *started = true;
            return;
        }
        if (!*started || taken > steps)
            return;
        *started = false;
        if (debugging()) {
            for (const ChatMessage& message : live.messages().mid(std::max<qsizetype>(0, live.messages().size() - 4)))
                std::fprintf(stderr, "agent bench: run ended; message: %s\n", qPrintable(message.text.left(300)));
        }
        if (taken == 0) {
            std::fprintf(stderr, "agent bench: the run ended before its first model step\n");
            endChild(4);
        }
        std::printf("RUN_END %d\n", taken);
        std::fflush(stdout);
        QTimer::singleShot(0, [typeRequest] { typeRequest(kContinueRequest); });
    });
    // The folder opens and the panel changes before the user types.
    QTimer::singleShot(2000, controller, [typeRequest] { typeRequest(kFirstRequest); });

    // Once the request of the step after the last arrived, the samples are printed; a
    // run that stops asking (a question the benchmark cannot answer, a refusal) ends the
    // child instead of hanging it. The child ends with _Exit, so the watcher is detached.
    std::thread([&model, steps] {
        int last = -1;
        auto lastMove = std::chrono::steady_clock::now();
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            const int taken = model.stepsTaken();
            if (taken > steps) {
                for (const ScriptedAgentModel::Sample& sample : model.samples())
                    std::printf("STEP %lld %lld %lld\n", static_cast<long long>(sample.mainCpuNs),
                                static_cast<long long>(sample.residentBytes), static_cast<long long>(sample.wallNs));
                std::printf("OTHER_CHATS %d\n", model.otherChats());
                endChild(0);
            }
            if (taken != last) {
                last = taken;
                lastMove = std::chrono::steady_clock::now();
            } else if (std::chrono::steady_clock::now() - lastMove > kStallLimit) {
                std::fprintf(stderr, "agent bench: the run stalled at step %d\n", taken);
                endChild(5);
            }
        }
    }).detach();
}

} // namespace RunDriver
