/*
 * Loads the browser library on demand and connects it to the agent's tools, the panel and the
 * workspace. A request from any thread ends in `load()` on the main thread, which checks the web
 * engine's needs, opens the library, verifies its table of seams and publishes the pointer. Later
 * calls take that pointer from `m_seams` directly. A failure is kept as words in `m_error`, and
 * each caller wraps them in its own message. Tools are declared and given handlers without loading
 * the library.
 */
#include "app/BrowserModule.h"

#include "app/SharedOpenGLContext.h"
#include "models/BrowserToolNames.h"
#include "platform/CancelToken.h"
#include "services/foundation/ProgramModule.h"
#include "services/foundation/ProgramModules.h"
#include "services/foundation/StudioLog.h"
#include "services/tools/BrowserToolDeclarations.h"
#include "services/tools/ToolRegistry.h"
#include "views/browser/BrowserModuleInterface.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QThread>
#include <chrono>
#include <future>
#include <unistd.h>

namespace {

// Each name here gets a handler that asks the library for a tool of the same name, so a name the
// library does not know fails when called, not at registration.
constexpr QLatin1StringView kBrowserToolNames[] = {
    BrowserTools::browserNavigate, BrowserTools::browserSnapshot, BrowserTools::browserClick,
    BrowserTools::browserFill,     BrowserTools::browserPress,    BrowserTools::browserWait,
    BrowserTools::browserInspect,  BrowserTools::browserAudit,    BrowserTools::browserQuery,
    BrowserTools::browserMeasure,  BrowserTools::browserFixSuggest,
};

// One shared text, because `runTool` compares against it to tell a stop from a load failure.
const QString& cancelledText()
{
    static const QString text = QStringLiteral("Error: cancelled");
    return text;
}

} // namespace

BrowserModule& BrowserModule::shared()
{
    static BrowserModule module(defaultPath());
    return module;
}

QString BrowserModule::defaultPath()
{
    return ProgramModule::besideExecutable(ProgramModules::kBrowserModule);
}

bool BrowserModule::processIsRoot()
{
    // The effective user counts, so a program started through sudo is root here even though an
    // ordinary user typed the command.
    return ::geteuid() == 0;
}

BrowserModule::BrowserModule(QString path, RootCheck isRoot)
    : m_path(std::move(path))
    , m_isRoot(std::move(isRoot))
{
}

QString BrowserModule::rootReason()
{
    return QStringLiteral("the built-in browser does not run as root: its web engine needs its sandbox, which "
                          "refuses the root user. Quit DUZIVE and start it again as an ordinary user (not as root "
                          "or with sudo).");
}

QString BrowserModule::unavailableText(const QString& reason)
{
    return QStringLiteral("The browser could not be loaded: ") + reason;
}

QString BrowserModule::unavailableToolText(const QString& reason)
{
    return QStringLiteral("Error: the browser could not be loaded: ") + reason;
}

const BrowserModuleInterface* BrowserModule::load()
{
    // The acquire pairs with the release store below: a thread that sees the pointer also sees
    // everything written before it was published.
    if (const BrowserModuleInterface* seams = m_seams.load(std::memory_order_acquire))
        return seams;
    // One try only: a library that loaded but was refused has run its start-up code (the
    // web engine's among it), so it is never unloaded and loaded again.
    if (m_tried)
        return nullptr;
    // Set before the attempt, so a failed one counts too. Later calls return null at once and
    // `m_error` still holds the first reason.
    m_tried = true;
    const BrowserModuleInterface* seams = open();
    if (!seams) {
        StudioLog::error(unavailableText(m_error));
        return nullptr;
    }
    m_seams.store(seams, std::memory_order_release);
    // Covers a workspace given before the load; `setShowBrowserWorkspace` covers one given after
    // it. Without this step the tools would have no panel to bring forward in the first case.
    if (m_workspace)
        seams->installShowBrowser(*m_workspace);
    return seams;
}

QString BrowserModule::engineStartBlocker() const
{
    if (m_isRoot && m_isRoot())
        return rootReason();
    // Without its helper program the web engine aborts the process at its first page. It
    // looks where these lines look: the variable, Qt's helper folder, the program's folder.
    const QString name = QStringLiteral("QtWebEngineProcess");
    // When the variable is set it is the only place tried, even if the usual folders hold a
    // working helper. The message below names the first place, which is then the variable's path,
    // or otherwise Qt's helper folder.
    QStringList places;
    if (qEnvironmentVariableIsSet("QTWEBENGINE_PROCESS_PATH"))
        places << qEnvironmentVariable("QTWEBENGINE_PROCESS_PATH");
    else
        places << QDir(QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath)).filePath(name)
               << QDir(QCoreApplication::applicationDirPath()).filePath(name);
    for (const QString& place : places) {
        if (QFileInfo(place).isExecutable())
            return {};
    }
    return QStringLiteral("its web engine helper \"%1\" is missing; install the Qt WebEngine package again.")
        .arg(places.constFirst());
}

const BrowserModuleInterface* BrowserModule::open()
{
    // Before the library: loading it starts the web engine.
    m_error = engineStartBlocker();
    // An empty reason means nothing stands in the way, so each failing step below has to leave a
    // text in `m_error`.
    if (!m_error.isEmpty())
        return nullptr;
    // Checked separately so that the user reads advice to reinstall instead of the loader's own
    // error.
    if (!QFileInfo(m_path).isFile()) {
        m_error = QStringLiteral("its library \"%1\" is missing; reinstall DUZIVE.").arg(m_path);
        return nullptr;
    }
    // The web engine looks for the application's shared OpenGL context as it loads.
    SharedOpenGLContext::ensure();
    m_library.setFileName(m_path);
    // Every symbol is bound as the library loads, so that one the executable lacks fails
    // the load with its name instead of ending the program at its first call.
    m_library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!m_library.load()) {
        m_error = m_library.errorString();
        return nullptr;
    }
    const auto entry = reinterpret_cast<BrowserModuleEntry>(m_library.resolve(kBrowserModuleEntry));
    if (!entry) {
        m_error = QStringLiteral("\"%1\" has no entry point %2.").arg(m_path, QLatin1String(kBrowserModuleEntry));
        return nullptr;
    }
    const BrowserModuleInterface* seams = entry();
    // The order matters: the version is compared before the members after it are read, since a
    // table of another version may be laid out differently. The three members are then required,
    // because callers use them without a check.
    if (!seams || seams->version != BrowserModuleInterface::kVersion || !seams->panelMaker || !seams->toolHandler
        || !seams->installShowBrowser) {
        m_error = QStringLiteral("\"%1\" belongs to another build of DUZIVE; reinstall DUZIVE.").arg(m_path);
        return nullptr;
    }
    return seams;
}

// `error` must not be null: it is written without a test on failure, and left alone on success.
// `cancel` may be null, and then the wait has no early end.
const BrowserModuleInterface* BrowserModule::loadFromAnyThread(const CancelToken* cancel, QString* error)
{
    if (const BrowserModuleInterface* seams = m_seams.load(std::memory_order_acquire))
        return seams;
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) {
        *error = QStringLiteral("the application is not running.");
        return nullptr;
    }
    // The main thread has to load directly. Queued, the call would wait for an event loop that
    // this same thread is blocking.
    if (QThread::currentThread() == application->thread()) {
        const BrowserModuleInterface* seams = load();
        if (!seams)
            *error = m_error;
        return seams;
    }

    struct Outcome {
        const BrowserModuleInterface* seams = nullptr;
        QString error;
    };
    // Shared between the waiting thread and the queued call, because a stopped wait returns first.
    // The promise then still exists when the load finishes and sets its value.
    auto promise = std::make_shared<std::promise<Outcome>>();
    std::future<Outcome> answer = promise->get_future();
    // The module object outlives every call (the program's one is never destroyed).
    QMetaObject::invokeMethod(
        application,
        [this, promise] {
            // `m_error` is read here on the main thread and travels back as a copy, so a worker
            // never touches the member itself.
            const BrowserModuleInterface* seams = load();
            promise->set_value({seams, seams ? QString() : m_error});
        },
        Qt::QueuedConnection);
    // Waits in steps of 100 ms to notice a stop soon. Stopping ends just this wait: the queued
    // load still runs, and a later call can use its result.
    while (answer.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
        if (cancel && cancel->isCancelled()) {
            *error = cancelledText();
            return nullptr;
        }
    }
    Outcome outcome = answer.get();
    if (!outcome.seams)
        *error = outcome.error;
    return outcome.seams;
}

void BrowserModule::setShowBrowserWorkspace(WorkspaceStore& workspace)
{
    // Remembered even when the library is already loaded, since `showBrowserWorkspace()` hands it
    // to other callers.
    m_workspace = &workspace;
    if (const BrowserModuleInterface* seams = m_seams.load(std::memory_order_acquire))
        seams->installShowBrowser(workspace);
}

void BrowserModule::registerToolHandlers(ToolRegistry& registry)
{
    // Declared now, so that the model sees the browser tools from its first request.
    ToolExecutor::declareBrowserTools(registry);
    for (const QLatin1StringView name : kBrowserToolNames) {
        // The handler holds a plain `this` and its own copy of the name, so the module has to
        // outlive the registry's handlers.
        registry.setHandler(QString(name), [this, tool = QString(name)](const ToolExecutor::ToolCall& call) {
            return runTool(tool, call);
        });
    }
}

ToolResult BrowserModule::runTool(const QString& name, const ToolExecutor::ToolCall& call)
{
    QString error;
    const BrowserModuleInterface* seams = loadFromAnyThread(call.cancel, &error);
    // A stop is passed on as it is; a load failure gets the prefix. "Error: cancelled" thus never
    // becomes "Error: the browser could not be loaded: Error: cancelled".
    if (!seams)
        return ToolResult::failure(error == cancelledText() ? error : unavailableToolText(error));
    const ToolExecutor::ToolHandler handler = seams->toolHandler(name);
    if (!handler)
        return ToolResult::failure(unavailableToolText(QStringLiteral("it has no tool %1.").arg(name)));
    // Runs on the thread that made the tool call; only the load was moved to the main thread.
    return handler(call);
}
