/*
 * Stands in for the chat engine by appending each request to one call list, together with the
 * transcript and attachments as they were at that moment. The query methods answer from plain
 * fields that a test sets directly or that the controller changes through the setters. Sending
 * starts no run: only queueing and stopping change the state as well as recording.
 */
#include "support/RecordingChatGateway.h"

#include "platform/Text.h"

#include <QFileInfo>
#include <algorithm>
#include <iterator>

QList<RecordingChatGateway::Call> RecordingChatGateway::callsOf(Call::Kind kind) const
{
    QList<Call> matching;
    std::copy_if(calls.cbegin(), calls.cend(), std::back_inserter(matching),
                 [kind](const Call& call) { return call.kind == kind; });
    return matching;
}

// A locked root wins over the fallback; with neither set the result is empty.
std::optional<QString> RecordingChatGateway::chatProjectRoot(const std::optional<QString>& fallback) const
{
    return lockedRoot ? lockedRoot : fallback;
}

void RecordingChatGateway::addAttachments(const QList<QUrl>& urls)
{
    for (const QUrl& url : urls) {
        const QFileInfo info(url.toLocalFile());
        if (!info.exists())
            continue;
        // Compared with the list being filled, so a path given twice in one call is also added
        // once: two urls for one new file leave one attachment.
        const bool known = std::any_of(pending.cbegin(), pending.cend(), [&](const ChatAttachment& attachment) {
            return attachment.url.toLocalFile() == url.toLocalFile();
        });
        if (!known)
            pending.append(ChatAttachment{QUuid::createUuid(), url, info.isDir()});
    }
}

bool RecordingChatGateway::hasQueuedPrompt() const
{
    // Files alone count as a queued prompt, even when its text is blank.
    return !Text::isBlank(queued) || !queuedFiles.isEmpty();
}

bool RecordingChatGateway::handleTaskQueueVoiceIntent(const TaskQueueIntent& intent)
{
    intents.append(intent);
    // The intent is recorded even when the answer is false, so a test also sees the ones left for
    // the controller to send.
    return intent.kind != TaskQueueIntent::Kind::none && intent.kind != TaskQueueIntent::Kind::submit;
}

void RecordingChatGateway::send(const QString& prompt, const QString& context,
                                const std::optional<QString>& projectRoot, const std::optional<AgentMode>& mode,
                                const std::optional<ModelProfile>& profile, bool queueJob)
{
    calls.append({Call::Kind::send, prompt, context, projectRoot, mode, profile, queueJob, pending, chat});
}

void RecordingChatGateway::sendQueued(const QString& prompt, const QString& context,
                                      const std::optional<QString>& projectRoot)
{
    send(prompt, context, projectRoot, std::nullopt, std::nullopt, true);
}

void RecordingChatGateway::queuePrompt(const QString& prompt, const QList<ChatAttachment>& attachments)
{
    calls.append({Call::Kind::queuePrompt, prompt, QString(), std::nullopt, std::nullopt, std::nullopt, false,
                  attachments, chat});
    queued = prompt;
    queuedFiles = attachments;
}

void RecordingChatGateway::stop()
{
    calls.append({Call::Kind::stop, QString(), QString(), std::nullopt, std::nullopt, std::nullopt, false, pending,
                  chat});
    // The call is recorded first and the run ended before the callback, so the record keeps the
    // transcript from before the callback changes it, and the callback already sees a stopped
    // engine.
    running = false;
    runningTasks = 0;
    if (onStop)
        onStop();
}

void RecordingChatGateway::stopAndReapply(const QString& newPrompt, const QString& context,
                                          const std::optional<QString>& projectRoot,
                                          const std::optional<AgentMode>& mode,
                                          const std::optional<ModelProfile>& profile)
{
    // Only recorded: the running flag and task count stay as they were, and the stop callback is
    // not called.
    calls.append({Call::Kind::stopAndReapply, newPrompt, context, projectRoot, mode, profile, false, pending, chat});
}
