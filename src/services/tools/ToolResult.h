#pragma once

#include <QList>
#include <QString>
#include <variant>

// What a tool did beyond its text, typed, so that the run that called it updates the
// views without reading the text. A handler reports an effect only when it happened.
namespace ToolEffects {

// A file written whole: the canvas shows `content` under `path`.
struct FileWritten {
    QString path;
    QString content;
};
// A file or folder changed in place (edited, created, deleted).
struct FileChanged {
    QString path;
};
// A new project folder: the workspace opens it as the chat's project.
struct ProjectScaffolded {
    QString folder;
};
// An existing project folder the tool opened: the workspace follows it.
struct ProjectOpened {
    QString folder;
};
// A generated image, video or model on disk.
struct MediaCreated {
    QString path;
};
// The built-in browser went to `url`.
struct BrowserNavigated {
    QString url;
};
// A build ran in `folder`; `succeeded` as the build tool judged it. `notRunHere` says,
// in plain words, why the build could not run on this system (its tool is not
// installed, what it needs cannot be fetched): such a build is not a failure of the
// work, and `succeeded` is false. Empty when the build ran.
struct BuildFinished {
    QString folder;
    bool succeeded = false;
    QString notRunHere = {};
};

} // namespace ToolEffects

using ToolEffect = std::variant<ToolEffects::FileWritten, ToolEffects::FileChanged, ToolEffects::ProjectScaffolded,
                                ToolEffects::ProjectOpened, ToolEffects::MediaCreated, ToolEffects::BrowserNavigated,
                                ToolEffects::BuildFinished>;

// Who said no to a call that therefore did not run. The text still says why, word for
// word; callers that must tell a refusal from a failure read this, never the text.
enum class ToolRefusal {
    none,              // not refused: the call ran, whatever came of it
    safetyGate,        // the safety gate blocked it, or the user answered its question with Cancel
    workspaceBoundary, // a write outside the workspace or into a protected folder
    projectFolder,     // a write outside the run's own project folder
    policy,            // a switch or policy of this machine: cloud-first, browser automation off
    userDeclined,      // the user here did not allow a call made for another device
    runRules,          // the run's own rules: a tool its request does not ask for, the project memory
};

// The outcome of one tool call: whether it did what it was asked, the text the model
// reads (refusals and failures included, word for word as the tool wrote them), its
// effects and, for a call that was refused, who refused it (`ok` is false then).
struct ToolResult {
    bool ok = true;
    QString text;
    QList<ToolEffect> effects;
    ToolRefusal refusal = ToolRefusal::none;

    bool refused() const { return refusal != ToolRefusal::none; }

    static ToolResult success(QString text, QList<ToolEffect> effects = {})
    {
        return ToolResult{true, std::move(text), std::move(effects)};
    }
    static ToolResult failure(QString text) { return ToolResult{false, std::move(text), {}}; }
    static ToolResult refusedBy(ToolRefusal by, QString text) { return ToolResult{false, std::move(text), {}, by}; }
};
