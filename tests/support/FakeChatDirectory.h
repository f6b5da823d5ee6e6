/*
 * Serves chat folders and the newest chat straight from public fields, so a test changes the
 * answers by assigning to them. Path normalisation is the exception and goes through the real
 * workspace guard.
 */
#pragma once

#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/projects/ChatDirectory.h"

// A chat directory whose folders and newest chat a test sets; it counts prunes.
class FakeChatDirectory final : public ChatDirectory {
public:
    QList<Folder> projects;
    QList<Folder> repositories;
    std::optional<StoredChat> newest;
    int prunes = 0;

    QList<Folder> projectGroups() const override { return projects; }
    QList<Folder> repositoryGroups() const override { return repositories; }
    QString normalizedProject(const QString& path) const override
    {
        // An empty path stays empty without reaching the guard.
        return path.isEmpty() ? QString() : WorkspaceBoundaryGuard::normalizeWorkspacePath(path);
    }
    std::optional<StoredChat> newestStoredChat() const override { return newest; }
    void pruneMissingProjectPaths() override { ++prunes; }
};
