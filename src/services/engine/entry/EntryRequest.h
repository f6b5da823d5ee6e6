#pragma once

#include "models/AgentMode.h"
#include "models/ChatAttachment.h"
#include "models/ModelProfile.h"
#include "services/engine/runs/PreparedRequest.h"
#include "services/understanding/RequestReading.h"

#include <QList>
#include <QString>
#include <optional>

// A request on its way through the checks of the entry: what the caller gave and what
// the checks learnt so far. One that no check answers goes on to the run preparation.
struct EntryRequest {
    // The request text: trimmed as given, then corrected (may be empty when files are
    // attached); `lower` is the corrected text in lower case.
    QString text;
    QString lower;
    // Taken from the composer for this request.
    QList<ChatAttachment> attachments;
    // The caller's arguments, as given.
    QString context;
    std::optional<QString> projectRoot;
    std::optional<AgentMode> mode;
    std::optional<ModelProfile> profile;
    bool queueJob = false;
    RequestOrigin origin = RequestOrigin::typed;
    // The reading of the text for the chat's folder, taken by the last check, and whether
    // the request is a new app that a model builds directly.
    RequestReading reading;
    bool aiNewAppBuild = false;

    bool attached() const { return !attachments.isEmpty(); }
};
