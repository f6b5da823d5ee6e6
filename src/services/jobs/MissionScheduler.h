#pragma once

#include "services/jobs/MissionManifest.h"

// Runs a persisted mission job by job. The engine reads the manifest it runs.
class MissionScheduler {
public:
    explicit MissionScheduler(MissionManifest manifest) : m_manifest(std::move(manifest)) {}

    const MissionManifest& manifest() const { return m_manifest; }

private:
    MissionManifest m_manifest;
};
