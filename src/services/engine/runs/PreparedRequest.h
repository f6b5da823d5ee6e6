#pragma once

#include "models/AgentMode.h"
#include "models/ChatAttachment.h"
#include "models/ModelProfile.h"
#include "models/RequestOrigin.h"
#include "services/chat/ChatAttachmentInferredTask.h"
#include "services/foundation/WorkspacePath.h"
#include "services/understanding/RequestReading.h"

#include <QList>
#include <QString>
#include <optional>

// A request that no local check answered, ready to run: what the request entry hands to
// the dispatch, which decides whether it runs now, beside the foreground run, as a
// background job or later as the queued prompt.
struct PreparedRequest {
    // The text the run works on: the typed text, or the prompt the attachments suggest.
    QString prompt;
    // The chat project block, the caller's context and the attachment block.
    QString context;
    // The folder the run works in; absent runs without a project.
    std::optional<WorkspacePath> projectRoot;
    // What the prompt is, read for `projectRoot`: the run, its loop and its routes decide by it.
    RequestReading reading;
    AgentMode mode = AgentMode::fast;
    ModelProfile profile;
    QList<ChatAttachment> attachments;
    std::optional<ChatAttachmentContext::InferredTask> inferred;
    // The caller asked for a background job instead of a foreground run.
    bool queueJob = false;
    // Whom the request acts for; every run, job and tool call it leads to carries it.
    RequestOrigin origin = RequestOrigin::typed;
};

