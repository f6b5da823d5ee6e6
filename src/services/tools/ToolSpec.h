#pragma once

#include "models/ToolKind.h"
#include "services/foundation/WorkspacePath.h"
#include "services/tools/ToolArguments.h"
#include "services/tools/ToolPresentation.h"
#include "services/tools/ToolResult.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class CancelToken;
struct ToolContext;

namespace ToolExecutor {

// One call as a handler receives it.
struct ToolCall {
    QString name;       // the main name of the handler
    ToolArgs args;      // the call's own copy, after the entry rewrite
    // The run's project folder, made once when the dispatcher took the call.
    std::optional<WorkspacePath> projectRoot;
    const ToolContext* context = nullptr; // never null in a dispatched call
    const CancelToken* cancel = nullptr;  // the context's token
};

using ToolHandler = std::function<ToolResult(const ToolCall& call)>;

} // namespace ToolExecutor

// How a heavy call runs on another machine of the user's network, when the offload
// decides to: the remote folder and script follow the tool's arguments.
enum class ToolOffload {
    never,
    command,      // its "command", unless it only makes sense here
    projectBuild, // the build of its "project_type" (an Apple project builds here)
    gameBuild,    // the game's own build script
};

// What the dispatcher checks before a tool's handler runs.
enum class ToolGuard {
    none,         // reads only, or the implementation checks for itself
    writeFile,    // cloud-first test, then the write assessment of "path"
    createFolder, // the write assessment of "path" (no cloud-first test)
    deletePath,   // the delete gate on "path", audited
    shell,        // the terminal gate on "command" in "cwd", audited
    browser,      // the browser switch (opening a local path is not automation)
    remoteShell,  // the terminal gate on "command", run on another host; audited
};

// One argument of a catalogue entry: a text, or an integer.
struct ToolParameter {
    QString key;
    bool integer = false;
};

// A function-tool schema offered to models under one of the tool's names. `rank` places
// it in the catalogue; ranks are unique across all tools.
struct ToolCatalogueEntry {
    int rank = 0;
    QString name;
    QString description;
    QList<ToolParameter> parameters;
    QStringList required;
};

// Everything the application knows about one tool, declared once by the area that
// implements it: the names it answers to, what models are told of it, how it is guarded,
// and the handler. A tool whose implementation has not landed has no handler and answers
// that it is not available in this build yet. Every member has a default, so that a
// declaration (designated initialisers) names only what differs.
struct ToolSpec {
    QString name{};        // the main name
    QStringList aliases{}; // further accepted names, exact and case-sensitive
    QList<ToolCatalogueEntry> catalogue{};
    // Offered to a programming task's smaller tool set.
    bool offeredForProgramming = false;
    ToolGuard guard = ToolGuard::none;
    // When the request came from another device, the user here confirms first.
    bool confirmWhenRemote = false;
    // The call runs a program whose output streams to the terminal view as it runs and
    // is the call's text, so an "error:" in it is the program's own report of a failure.
    bool streamsTerminal = false;
    ToolExecutor::ToolHandler handler{};
    // The browser guard's refusal while browser automation is switched off; empty: the
    // common "Error: Browser automation disabled".
    QString browserRefusal{};
    // Under the browser guard: a "url" naming a local file or folder goes ahead whatever
    // the switch says, since the tool then opens it with the system.
    bool opensLocalPaths = false;
    // What a call counts as: the run's counters, trace events and work rows, the project
    // memory's write guard, the media refusal, the max-mode reminder and the post-build
    // repairs follow it.
    ToolKind kind = ToolKind::other;
    // Runs on a GPU server: the progress panel hears that it connects first.
    bool usesGpu = false;
    // A result marked as an error becomes the run's last build error.
    bool failureSetsBuildError = false;
    // A result carrying "✅" clears the run's last build error.
    bool successClearsBuildError = false;
    // The terminal view opens before the call runs.
    bool showsTerminal = false;
    // How its calls are shown on the live surfaces: symbol, cursor line, summaries and
    // status texts.
    ToolPresentation presentation{};
    // Whether a heavy call may run on a stronger machine of the user's network instead.
    ToolOffload offload = ToolOffload::never;

    QStringList names() const { return QStringList{name} + aliases; }
};
