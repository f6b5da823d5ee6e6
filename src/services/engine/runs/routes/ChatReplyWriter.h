#pragma once

#include "models/ModelProfile.h"
#include "platform/CancelToken.h"
#include "services/ai/AIChatResult.h"
#include "services/understanding/MasterTaskIntent.h"

#include <QCoroTask>
#include <functional>
#include <QList>
#include <QString>
#include <optional>

class ActivityRecorder;
class AgentLoop;
class ConnectionCheck;
class ModelRegistry;
class ProgressReporter;
class QObject;

// The two replies made of text alone: a conversational reply and a piece of writing.
// Each is a plain model call without tool definitions; a failure gives no reply, and the
// caller moves on to another route.
class ChatReplyWriter {
public:
    // What a reply without tools works with: the thoughts and the bar, the loop's
    // model settings, the connection line, the registry, and the engine its calls run
    // under.
    struct Parts {
        QObject& owner;
        ActivityRecorder& activity;
        ProgressReporter& progress;
        ConnectionCheck& connectionCheck;
        AgentLoop& agentLoop;
        std::function<ModelRegistry*()> registry;
    };

    explicit ChatReplyWriter(Parts parts) : m_parts(parts) {}

    // A chat answer without tools: the persona, learned tone hints, live web data when
    // the question needs it, and for code requests a demand for complete code. Tries the
    // preferred profile, then (with the automatic route or "Use All Models") the online
    // ones in the registry's order, and records in the learned store whether one
    // answered. None when the prompt is too long, no registry is bound, or nothing
    // usable came back; model errors go to the terminal log, never to the caller. `stop`
    // (the run's token) ends the search and the call at once, and no further profile is
    // tried.
    QCoro::Task<std::optional<QString>> conversationalReply(QString prompt, ModelProfile profile,
                                                            MasterTaskIntent::Kind masterKind, CancelToken stop);
    // A story, poem or essay from one model call bounded by the writing time-out. None
    // without a registry, on any failure (logged) or for an empty answer. `stop` (the
    // run's token) ends the call at once.
    QCoro::Task<std::optional<QString>> creativeWritingReply(QString prompt, ModelProfile profile,
                                                             CancelToken stop = CancelToken());

private:
    // The conversation of a chat reply: the persona with the learned hints (and the code
    // demand for code requests), the live web context when the prompt needs it, then the
    // prompt.
    QCoro::Task<AIMessages> conversationFor(QString prompt, CancelToken stop);
    // The profiles a chat reply tries, in order: `preferred`, then with the automatic
    // route or "Use All Models" every other online profile of the registry, each once.
    QCoro::Task<QList<ModelProfile>> replyCandidates(ModelProfile preferred);

    const Parts m_parts;
};
