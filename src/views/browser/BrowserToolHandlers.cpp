/*
 * Connects the browser tools to the BrowserController, which works on the main thread while tool
 * calls arrive on worker threads. A handler first turns the call's arguments into an Operation on
 * the worker, then awaitOnMainThread queues that operation to the controller and blocks until its
 * coroutine answers or the call is cancelled. Results pass through browserResult, which adds the
 * effect that brings the browser forward. The table built by handlerTable feeds both the
 * registration of all tools and the lookup of one. Separately, installShowBrowser lets the
 * controller drive the workspace's browser panel.
 */
#include "views/browser/BrowserToolHandlers.h"

#include "platform/CancelToken.h"
#include "services/files/PathOpener.h"
#include "models/BrowserToolNames.h"
#include "services/foundation/AgentFileRule.h"
#include "services/tools/LocalPathAddress.h"
#include "services/tools/ToolArguments.h"
#include "services/tools/ToolRegistry.h"
#include "services/workspace/WorkspaceStore.h"
#include "views/browser/BrowserController.h"
#include "services/tools/BrowserToolDeclarations.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <chrono>
#include <future>

namespace ToolExecutor {

namespace {

using Operation = std::function<QCoro::Task<ToolResult>(BrowserController&)>;

// Starts the operation on the main thread and waits here, on the caller's worker, for
// its answer. A stop ends the wait; the operation itself finishes on its own.
ToolResult awaitOnMainThread(const ToolCall& call, Operation operation)
{
    // Without an application object there is no event loop to run the queued operation, and the
    // wait below would have nothing to end it.
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return ToolResult::failure(QStringLiteral("Error: browser not ready"));
    // Waiting on the main thread for the main thread would never end.
    if (QThread::currentThread() == application->thread())
        return ToolResult::failure(QStringLiteral("Error: browser tools run on a worker thread, not on the main thread"));

    // Shared, because a cancelled call returns while the operation is still running: the callback
    // then sets a value nobody reads, on a promise that still exists. Sharing also makes the
    // lambda copyable, which a std::promise by itself is not.
    auto promise = std::make_shared<std::promise<ToolResult>>();
    std::future<ToolResult> answer = promise->get_future();
    BrowserController* controller = &BrowserController::shared();
    QMetaObject::invokeMethod(
        controller,
        [controller, operation = std::move(operation), promise] {
            // The operation gives back a coroutine task; the promise is fulfilled when that task
            // completes, not when the call returns. The controller is the context object, so the
            // callback is tied to its lifetime.
            QCoro::connect(operation(*controller), controller,
                           [promise](const ToolResult& result) { promise->set_value(result); });
        },
        Qt::QueuedConnection);
    // Waits in slices of 100 ms so that a stop is noticed within about that time. Readiness is
    // tested first, so an answer that has already arrived wins over a cancellation. A call without
    // a cancel token waits until the answer comes.
    while (answer.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
        if (call.cancel && call.cancel->isCancelled())
            return ToolResult::failure(QStringLiteral("Error: cancelled"));
    }
    // Does not block, since the loop ends only once the answer is ready.
    return answer.get();
}

// Every browser call brings the browser forward, at the address it was given when it
// names one.
ToolResult browserResult(const ToolCall& call, ToolResult result)
{
    // Added to failures too, including a cancelled call or a refused path.
    result.effects.append(ToolEffects::BrowserNavigated{str(call.args, QStringLiteral("url"))});
    return result;
}

// Works in two stages: bind runs on the worker for each call and reads the arguments, and the
// Operation it returns runs later on the main thread. That Operation must own what it captures,
// because after a cancellation it can outlive the call and its arguments.
ToolHandler controllerCall(std::function<Operation(const ToolArgs&)> bind)
{
    return [bind = std::move(bind)](const ToolCall& call) {
        return browserResult(call, awaitOnMainThread(call, bind(call.args)));
    };
}

// Written out instead of going through controllerCall because it needs the whole call: a local
// path is answered right here on the worker, without the controller.
ToolResult navigate(const ToolCall& call)
{
    const QString url = str(call.args, QStringLiteral("url"));
    // A local file or folder given as the address is opened with the system instead.
    if (const auto path = localPathOfAddress(url)) {
        // What the agent's commands cannot read it cannot have shown either.
        if (auto refusal = AgentFileRule::readRefusal(*path))
            return browserResult(call, ToolResult::failure(*refusal));
        // Reached only after the read rule raised no refusal, so that check has to stay above this
        // line.
        return browserResult(call, PathOpener::open(*path, nilIfEmpty(str(call.args, QStringLiteral("application")))));
    }
    return browserResult(
        call, awaitOnMainThread(call, [url](BrowserController& browser) { return browser.navigate(url, 45.0); }));
}

// Returns the text by value, so the operations below can capture it and keep it after the
// arguments are gone.
QString arg(const ToolArgs& args, const char* key, const QString& fallback = {})
{
    return str(args, QLatin1String(key), fallback);
}

} // namespace

namespace {

// Every browser tool's handler, by the tool's main name.
QList<std::pair<QString, ToolHandler>> handlerTable()
{
    // Built afresh on each call. The names must equal the declared main names, because setHandler
    // finds the tool by them.
    QList<std::pair<QString, ToolHandler>> table;
    table.append({QString(BrowserTools::browserNavigate), navigate});
    table.append({QString(BrowserTools::browserSnapshot), controllerCall([](const ToolArgs&) -> Operation {
                     return [](BrowserController& b) { return b.snapshot(); };
                 })});
    table.append({QString(BrowserTools::browserClick), controllerCall([](const ToolArgs& args) -> Operation {
                     // Absent arguments become empty strings here; choosing between selector and
                     // text is left to the controller.
                     return [s = arg(args, "selector"), t = arg(args, "text")](BrowserController& b) {
                         return b.click(s, t);
                     };
                 })});
    table.append({QString(BrowserTools::browserFill), controllerCall([](const ToolArgs& args) -> Operation {
                     return [s = arg(args, "selector"), v = arg(args, "value")](BrowserController& b) {
                         return b.fill(s, v);
                     };
                 })});
    table.append({QString(BrowserTools::browserPress), controllerCall([](const ToolArgs& args) -> Operation {
                     // A call without a key presses "enter".
                     return [k = arg(args, "key", QStringLiteral("enter"))](BrowserController& b) { return b.press(k); };
                 })});
    table.append({QString(BrowserTools::browserWait), controllerCall([](const ToolArgs& args) -> Operation {
                     // Read as an integer and widened for the controller: no seconds gives 2.0,
                     // and 5 gives 5.0.
                     const double seconds = static_cast<double>(integer(args, QStringLiteral("seconds"), 2));
                     return [seconds](BrowserController& b) { return b.wait(seconds); };
                 })});
    table.append({QString(BrowserTools::browserInspect), controllerCall([](const ToolArgs& args) -> Operation {
                     return [s = arg(args, "selector"), t = arg(args, "text")](BrowserController& b) {
                         return b.inspectElement(s, t);
                     };
                 })});
    table.append({QString(BrowserTools::browserAudit), controllerCall([](const ToolArgs&) -> Operation {
                     return [](BrowserController& b) { return b.auditPage(); };
                 })});
    table.append({QString(BrowserTools::browserQuery), controllerCall([](const ToolArgs& args) -> Operation {
                     // Without a selector the query covers every element, as "*" does in CSS.
                     return [s = arg(args, "selector", QStringLiteral("*"))](BrowserController& b) {
                         return b.queryDOM(s);
                     };
                 })});
    table.append({QString(BrowserTools::browserMeasure), controllerCall([](const ToolArgs&) -> Operation {
                     return [](BrowserController& b) { return b.measurePage(); };
                 })});
    table.append({QString(BrowserTools::browserFixSuggest), controllerCall([](const ToolArgs&) -> Operation {
                     return [](BrowserController& b) { return b.suggestRepairs(); };
                 })});
    return table;
}

} // namespace

void registerBrowserToolHandlers(ToolRegistry& registry)
{
    // Comes first: the loop below attaches handlers to tools that must already be declared.
    declareBrowserTools(registry);
    for (const auto& [name, handler] : handlerTable())
        registry.setHandler(name, handler);
}

// Searches a newly built table, so the handler is returned as a copy. An alias is not a key of the
// table; for any unmatched name the result is empty and must be tested before it is called.
ToolHandler browserToolHandler(const QString& name)
{
    for (const auto& [tool, handler] : handlerTable()) {
        if (tool == name)
            return handler;
    }
    return {};
}

} // namespace ToolExecutor

namespace BrowserWiring {

void installShowBrowser(WorkspaceStore& workspace)
{
    // The controller is shared and can outlive the workspace. The QPointer turns null when the
    // store is destroyed, and the callback then does nothing.
    QPointer<WorkspaceStore> store(&workspace);
    // Assigning replaces an earlier callback, so the workspace installed last is the one that gets
    // shown.
    BrowserController::shared().onShowBrowser = [store](const QString& url) {
        if (!store)
            return;
        // The address is set before the request, because the panel reads it from the store when it
        // acts on the navigate counter.
        store->setBrowserURL(url);
        store->selectPanel(SidebarPanel::browser);
        store->requestBrowserNavigate();
    };
}

} // namespace BrowserWiring
