#pragma once

#include "services/engine/common/EngineWorkspaceActions.h"

// Workspace actions passed on to whatever workspace is there when they happen: the target
// may come and go (no window yet, or closed), so each call asks for it again and does
// nothing without one.
class EngineWorkspaceRelay : public EngineWorkspaceActions {
public:
    void fileMutated(const QString& path) override
    {
        if (auto* t = relayTarget())
            t->fileMutated(path);
    }
    void openProject(const QString& path, bool justScaffolded) override
    {
        if (auto* t = relayTarget())
            t->openProject(path, justScaffolded);
    }
    void alignWorkspaceToChat(const QString& path) override
    {
        if (auto* t = relayTarget())
            t->alignWorkspaceToChat(path);
    }
    void mediaGenerated(const QString& path, const QString& toolName) override
    {
        if (auto* t = relayTarget())
            t->mediaGenerated(path, toolName);
    }
    void browserAction(const QString& url) override
    {
        if (auto* t = relayTarget())
            t->browserAction(url);
    }
    void showCanvas(const std::optional<QString>& path, const QString& content, const QString& language) override
    {
        if (auto* t = relayTarget())
            t->showCanvas(path, content, language);
    }
    void showTerminal() override
    {
        if (auto* t = relayTarget())
            t->showTerminal();
    }
    void showRepositories() override
    {
        if (auto* t = relayTarget())
            t->showRepositories();
    }

protected:
    // The workspace the calls go to now, or none.
    virtual EngineWorkspaceActions* relayTarget() const = 0;
};
