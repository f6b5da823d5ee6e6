#pragma once

#include <QString>
#include <functional>

class CancelToken;
class ToolRegistry;

// What the project tools need of the areas above generation: two readings of the request
// and the cloud project calls. Registered in the ServiceRegistry by the application; a
// member left empty counts as "no" (and, for the cloud, as nothing pushed).
struct ScaffoldToolRules {
    // The request asks to edit the open project rather than make a new one.
    std::function<bool(const QString& lower)> wantsEditInPlaceOnly;
    // The request only asks to run or launch the active project.
    std::function<bool(const QString& lower)> looksLikeRunOnlyIntent;
    // Creates the project on the server; blocks the calling worker (cancel ends the wait).
    std::function<void(const QString& name, const QString& platform, const QString& projectId, const CancelToken* cancel)>
        createCloudProject;
    // Records that `tempRoot` mirrors the cloud project; blocks the calling worker briefly.
    std::function<void(const QString& projectId, const QString& tempRoot)> bindCloudTempRoot;
    // Sends every text file of `tempRoot` to the project; true when anything was sent.
    std::function<bool(const QString& projectId, const QString& tempRoot, const CancelToken* cancel)>
        pushCloudSnapshot;
};

namespace ToolExecutor {

// Declares "scaffold_project", "build_project" and "run_project_tests" ("test_project")
// with their handlers. Called once at start-up.
void registerProjectToolHandlers(ToolRegistry& registry);

} // namespace ToolExecutor
