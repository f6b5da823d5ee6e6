#pragma once

#include "models/AgentMode.h"
#include "models/ChatAttachment.h"
#include "models/ModelProfile.h"
#include "services/understanding/MasterTaskIntent.h"

#include <QList>
#include <QString>
#include <optional>

// A request that came through every check of the entry: what the checks learnt and what
// the caller gave, handed to the run preparation.
struct EntryRequest {
    // The corrected request text (may be empty when files are attached).
    QString text;
    // Taken from the composer for this request.
    QList<ChatAttachment> attachments;
    // The caller's arguments, as given.
    QString context;
    std::optional<QString> projectRoot;
    std::optional<AgentMode> mode;
    std::optional<ModelProfile> profile;
    bool queueJob = false;
    // The reading of the text that the last check resolved, and whether the request is
    // a new app that a model builds directly.
    MasterTaskIntent firstIntent;
    bool aiNewAppBuild = false;
};
