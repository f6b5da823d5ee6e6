#pragma once

#include "services/tools/ToolSpec.h"
#include "services/workspace/WorkspaceStore.h"

#include <QLibrary>
#include <QPointer>
#include <QString>
#include <atomic>
#include <functional>

class CancelToken;
class ToolRegistry;
struct BrowserModuleInterface;

// The built-in browser's library (and with it the web engine), loaded on its first use
// instead of at start-up: when the browser panel is first opened or the agent first
// calls a browser tool. The load runs on the main thread, where the web engine sets
// itself up and its objects live; a library that is missing, of another build or
// incomplete is reported in words, where the browser is used, and never loaded twice.
// The web engine ends the whole process when it cannot start (its sandbox refuses root,
// its helper program is missing), so those causes are checked before it is loaded, and
// it is never started without its sandbox.
class BrowserModule {
public:
    // Whether the process runs as root; tests force either answer.
    using RootCheck = std::function<bool()>;

    // The library beside the program's executable.
    static BrowserModule& shared();
    static QString defaultPath();
    static bool processIsRoot();

    explicit BrowserModule(QString path, RootCheck isRoot = &BrowserModule::processIsRoot);
    BrowserModule(const BrowserModule&) = delete;
    BrowserModule& operator=(const BrowserModule&) = delete;

    QString path() const { return m_path; }

    // The library's seams, loading it on the first call; null when it cannot be loaded,
    // and then error() says why. Main thread.
    const BrowserModuleInterface* load();
    QString error() const { return m_error; }

    // The same from any thread: a worker hands the load to the main thread and waits for
    // it (a stop ends the wait). `error` receives why it failed.
    const BrowserModuleInterface* loadFromAnyThread(const CancelToken* cancel, QString* error);

    // The workspace whose browser panel the agent's browser tools bring forward: given
    // to the library now when it is loaded, else as it loads. Main thread.
    void setShowBrowserWorkspace(WorkspaceStore& workspace);
    WorkspaceStore* showBrowserWorkspace() const { return m_workspace; }

    // Declares the browser tools and attaches handlers that load the library on their
    // first call and then run its handler of the same name.
    void registerToolHandlers(ToolRegistry& registry);

    // "The browser could not be loaded: " + the reason; the tool result's form starts
    // with "Error: ".
    static QString unavailableText(const QString& reason);
    static QString unavailableToolText(const QString& reason);
    // The reason given when the process runs as root.
    static QString rootReason();

private:
    const BrowserModuleInterface* open();
    // Why the web engine would not start here, before anything of it is loaded; empty
    // when nothing stands in its way.
    QString engineStartBlocker() const;
    ToolResult runTool(const QString& name, const ToolExecutor::ToolCall& call);

    const QString m_path;
    const RootCheck m_isRoot;
    QLibrary m_library;
    bool m_tried = false;
    QString m_error;
    QPointer<WorkspaceStore> m_workspace;
    // Set once on the main thread; workers read it without a hop.
    std::atomic<const BrowserModuleInterface*> m_seams{nullptr};
};
