#pragma once

#include "models/AgentMode.h"
#include "models/ChatAttachment.h"
#include "models/ModelProfile.h"
#include "models/RequestOrigin.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class ChatPanelActions;
class LiveState;
class QObject;
class RunStatusLine;

// What waits for the next send: the one queued prompt and whom it acts for, the files
// and folders staged in the composer, and the re-apply of an edited prompt after
// stopping everything. Main thread only.
class QueuedPrompt {
public:
    // A request handed to the engine's entry, as the chat sends one.
    using Send = std::function<void(const QString& prompt, const QString& context,
                                    const std::optional<QString>& projectRoot, const std::optional<AgentMode>& mode,
                                    const std::optional<ModelProfile>& profile, RequestOrigin origin)>;

    // `owner` owns this slot (a re-apply due after it is gone sends nothing); `stopAll`
    // is Stop.
    QueuedPrompt(const LiveState& live, ChatPanelActions& composer, RunStatusLine& statusLine, QObject& owner,
                 std::function<void()> stopAll, Send send);
    QueuedPrompt(const QueuedPrompt&) = delete;
    QueuedPrompt& operator=(const QueuedPrompt&) = delete;

    // Keeps the prompt as the one queued prompt, replacing any earlier one.
    void queuePrompt(const QString& prompt, const QList<ChatAttachment>& attachments = {},
                     RequestOrigin origin = RequestOrigin::typed);
    // Sends the queued prompt (with its attachments) through send once the run or the
    // to-do that held it back is over; a blank prompt without attachments stays put.
    void flushQueuedIfNeeded(const QString& context, const std::optional<QString>& projectRoot, AgentMode mode,
                             const ModelProfile& profile);
    // Empties the queue slot and leaves its editing.
    void deleteQueued();
    // Who the queued prompt acts for, handed over once: the slot then counts as typed.
    // A prompt sent from the queue bar keeps the origin it was queued with, so that a
    // phone's request does not become the user's own by waiting there.
    RequestOrigin takeQueuedOrigin();
    // A prompt is waiting: text that is not blank, or attachments without text.
    bool hasQueuedPrompt() const;
    // Stages existing files and folders for the next send, by their standardised path,
    // each path once; missing paths are skipped without a word.
    void addAttachments(const QList<QUrl>& urls);
    // Stops all work, then sends the trimmed edit 0.3 s later (when the engine still
    // exists); a blank edit only stops. A newer re-apply replaces one still waiting.
    void stopAndReapply(const QString& newPrompt, const QString& context, const std::optional<QString>& projectRoot,
                        const std::optional<AgentMode>& mode, const std::optional<ModelProfile>& profile);

private:
    const LiveState& m_live;
    ChatPanelActions& m_composer;
    RunStatusLine& m_statusLine;
    QObject& m_owner;
    std::function<void()> m_stopAll;
    Send m_send;
    // Whom the queued prompt acts for, handed to send with it.
    RequestOrigin m_queuedOrigin = RequestOrigin::typed;
    // The delayed send of an edited prompt; dropping it cancels that send.
    std::shared_ptr<void> m_reapplyTimer;
};
