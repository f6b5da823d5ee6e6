#include "services/projects/ChatDirectory.h"

#include "platform/ServiceRegistry.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"

namespace {

// Stands in while no chat history is registered (tools and tests that run without one).
class EmptyChatDirectory final : public ChatDirectory {
public:
    QList<Folder> projectGroups() const override { return {}; }
    QList<Folder> repositoryGroups() const override { return {}; }
    // The empty path means "no project" and must stay empty, so it is answered before normalising.
    QString normalizedProject(const QString& path) const override
    {
        return path.isEmpty() ? QString() : WorkspaceBoundaryGuard::normalizeWorkspacePath(path);
    }
    std::optional<StoredChat> newestStoredChat() const override { return std::nullopt; }
    void pruneMissingProjectPaths() override {}
};

} // namespace

std::shared_ptr<ChatDirectory> ChatDirectory::registered()
{
    if (std::shared_ptr<ChatDirectory> directory = ServiceRegistry::get<ChatDirectory>())
        return directory;
    static const std::shared_ptr<ChatDirectory> empty = std::make_shared<EmptyChatDirectory>();
    return empty;
}
