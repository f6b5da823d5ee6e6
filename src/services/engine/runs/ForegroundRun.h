#pragma once

#include "models/AgentChatMode.h"
#include "models/AgentMode.h"
#include "models/ChatAttachment.h"
#include "models/ModelProfile.h"
#include "models/RequestOrigin.h"
#include "platform/CancelToken.h"
#include "services/chat/ChatAttachmentInferredTask.h"
#include "services/understanding/RequestReading.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

// The values one foreground run shares between its start, its route walk, its routes and
// its closing step. The run's task owns it (through a shared pointer, so every route
// coroutine keeps it alive while suspended); routes read the readings and may change the
// two shared cells (root, composed prompt) and the outcome.
struct ForegroundRun {
    // ---- what the request entry handed over; never changed ----
    QString prompt;  // the request as typed (after the entry's corrections)
    QString lower;   // `prompt` lower-cased, what the predicates receive
    QString context; // the context block the entry composed; may be empty
    AgentMode mode = AgentMode::fast;
    ModelProfile profile;
    QList<ChatAttachment> attachments;
    std::optional<ChatAttachmentContext::InferredTask> inferred;
    // Stop and the watchdogs cancel the run through this token.
    std::shared_ptr<CancelToken> token;
    // Whom the run works for.
    RequestOrigin origin = RequestOrigin::typed;

    // ---- the two shared cells ----
    // The folder the run works in; routes that move the run elsewhere also sync the
    // chat's project lock.
    QString root;
    // What the agent loop receives: the context, "Project folder:", "User task:" and the
    // prompt, or the prompt alone; routes append instructions and research notes.
    QString composedPrompt;

    // ---- the readings of the route walk, taken once at its start ----
    // What the request is, for `root` as the walk starts: the rows apply by it and the
    // routes read its intent and flags.
    RequestReading reading;
    AgentChatMode chatMode = AgentChatMode::multitask;
    bool registryBound = false;
    bool skipArmy = false;
    bool aiDirectBuild = false;
    // Set by the build route that prepared the run for the worker rows (the direct build,
    // the research-first build), so that the build rows after it pass it by.
    bool preparedForWorkers = false;
    // Handed to the worker routes: the build is written by one coding agent (no chat-logged
    // local plan, no second local plan before the agent loop).
    bool singleCoderBuild = false;
    // The root when the hand-off to mission orchestration was prepared.
    QString rootSnapshot;
    // The research-first route's report; none otherwise.
    std::optional<QString> researchNotes;

    // ---- the outcome the closing step reads ----
    std::optional<QString> resultText;
    bool failed = false;
    // The work goes on elsewhere (mission scheduler, worker army, hyper army, parallel
    // workers): no "Complete" or "Incomplete" line.
    bool handedOff = false;

    bool cancelled() const { return token && token->isCancelled(); }
    // A copy that Stop still reaches (copies share the cancel); a fresh token when the run
    // has none. Callers keep it in a local: g++ 12 destroys a token temporary written
    // inside a co_await expression twice.
    CancelToken stopToken() const { return token ? *token : CancelToken(); }
};
