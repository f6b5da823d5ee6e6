#pragma once

#include "services/jobs/MissionManifest.h"
#include "services/jobs/MissionManifestStore.h"

#include <memory>

// Runs a persisted mission job by job. The engine reads the manifest it runs.
class MissionScheduler {
public:
    explicit MissionScheduler(MissionManifest manifest) : m_manifest(std::move(manifest)) {}

    // The project's saved mission when its status lets it go on ("approved", "running"
    // or "paused"); none for a missing or unreadable file or any other status.
    static std::shared_ptr<MissionScheduler> resume(const QString& projectRoot)
    {
        std::optional<MissionManifest> manifest = MissionManifestStore::load(projectRoot);
        if (!manifest)
            return nullptr;
        const QString& status = manifest->status;
        if (status != QLatin1String("approved") && status != QLatin1String("running")
            && status != QLatin1String("paused"))
            return nullptr;
        return std::make_shared<MissionScheduler>(std::move(*manifest));
    }

    const MissionManifest& manifest() const { return m_manifest; }

    // The job `jobID` of the manifest now stands at `status`; false for an unknown id.
    bool setJobStatus(const QString& jobID, MissionJobStatus status)
    {
        for (MissionJob& job : m_manifest.jobs) {
            if (job.id == jobID) {
                job.status = status;
                return true;
            }
        }
        return false;
    }

private:
    MissionManifest m_manifest;
};
