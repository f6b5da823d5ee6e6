#pragma once

#include "services/engine/common/EngineWorkspaceActions.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

// Workspace actions that only record what the engine asked, each request in its own list
// in the order asked.
class RecordingWorkspaceActions final : public EngineWorkspaceActions {
public:
    struct Canvas {
        std::optional<QString> path;
        QString content;
        QString language;

        bool operator==(const Canvas&) const = default;
    };

    QStringList mutated;
    // Path and whether it was just scaffolded.
    QList<std::pair<QString, bool>> opened;
    QStringList aligned;
    // Path and tool name.
    QList<std::pair<QString, QString>> media;
    QStringList browsed;
    QList<Canvas> canvases;
    int terminalShown = 0;
    int repositoriesShown = 0;

    void fileMutated(const QString& path) override { mutated.append(path); }
    void openProject(const QString& path, bool justScaffolded) override { opened.append({path, justScaffolded}); }
    void alignWorkspaceToChat(const QString& path) override { aligned.append(path); }
    void mediaGenerated(const QString& path, const QString& toolName) override { media.append({path, toolName}); }
    void browserAction(const QString& url) override { browsed.append(url); }
    void showCanvas(const std::optional<QString>& path, const QString& content, const QString& language) override
    {
        canvases.append({path, content, language});
    }
    void showTerminal() override { ++terminalShown; }
    void showRepositories() override { ++repositoriesShown; }
};
