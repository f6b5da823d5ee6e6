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
// A build ran in `folder`; `succeeded` as the build tool judged it.
struct BuildFinished {
    QString folder;
    bool succeeded = false;
};

} // namespace ToolEffects

using ToolEffect = std::variant<ToolEffects::FileWritten, ToolEffects::FileChanged, ToolEffects::ProjectScaffolded,
                                ToolEffects::ProjectOpened, ToolEffects::MediaCreated, ToolEffects::BrowserNavigated,
                                ToolEffects::BuildFinished>;

// The outcome of one tool call: whether it did what it was asked, the text the model
// reads (refusals and failures included, word for word as the tool wrote them) and its
// effects.
struct ToolResult {
    bool ok = true;
    QString text;
    QList<ToolEffect> effects;

    static ToolResult success(QString text, QList<ToolEffect> effects = {})
    {
        return ToolResult{true, std::move(text), std::move(effects)};
    }
    static ToolResult failure(QString text) { return ToolResult{false, std::move(text), {}}; }
};
