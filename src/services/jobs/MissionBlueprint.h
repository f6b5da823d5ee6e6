#pragma once

#include "services/jobs/MissionManifest.h"

#include <QList>
#include <QString>

// The plan a mission starts from, as the architect drew it up; the manifest keeps only
// its summary. Nothing stores a blueprint.
struct MissionBlueprint {
    QString summaryMarkdown;
    QString intake;
    QString discoveryNotes;
    QString architecture;
    QString wbs; // the work breakdown
    QString agentRoles;
    QString tracking;
    QString verifyGates;
    QList<MissionJob> jobs;

    bool operator==(const MissionBlueprint&) const = default;
};
