// The foreground routes that only talk: the Ask-mode reply and the chat reply, each one
// model call without tools. An Ask-mode request is always answered, by a calm local
// text when no model replies; a chat reply without text lets the run go on.

#include "services/engine/runs/routes/ChatReplyRoutes.h"

#include "platform/RunBlocking.h"
#include "services/chat/ChatSelfLearnStore.h"
#include "services/engine/live/ActivityRecorder.h"
#include "services/engine/live/ProgressReporter.h"
#include "services/engine/sessions/ChatSessionController.h"
#include "services/engine/runs/ChatReplyWording.h"
#include "services/engine/runs/ForegroundRun.h"
#include "services/engine/runs/routes/ChatReplyWriter.h"
#include "services/understanding/IntentLexicon.h"
#include "services/understanding/LocalIntentRouter.h"
#include "services/understanding/LocalIntentRouterRoutes.h"

#include <QPointer>
#include <algorithm>

QCoro::Task<bool> ChatReplyRoutes::run(std::shared_ptr<ForegroundRun> run)
{
    const Parts& parts = m_parts;
    // A picture needs the tools that read it; talking about it without them would guess.
    const bool hasImage
        = std::any_of(run->attachments.cbegin(), run->attachments.cend(), LocalIntentRouter::isImageAttachment);
    if (hasImage)
        co_return false;

    const QPointer<QObject> self(&parts.owner);
    // A request that names a file ("read notes.md and list the headings", "explain
    // main.py") is about that file: answered without the tools that read it, the reply
    // would guess. Only the user's own Ask mode talks about it without them.
    const bool needsTools
        = LocalIntentRouter::looksLikeActionTask(run->lower) || IntentLexicon::namesTextOrCodeFile(run->lower);
    const bool askMode = run->chatMode == AgentChatMode::ask
        || (run->reading.promptKind == PromptIntentRouter::Kind::question && !needsTools);
    if (!askMode && needsTools)
        co_return false;

    const QString model = run->profile.name;
    if (askMode)
        parts.activity.pushThinking(QStringLiteral("Ask mode — chatting without tools"), AgentThinkingLineKind::planning);
    // Stop ends the model call with the run. The token is a local: g++ 12 destroys a token
    // temporary written inside the co_await expression twice.
    const CancelToken stop = run->stopToken();
    const std::optional<QString> reply
        = co_await parts.replyWriter.conversationalReply(run->prompt, run->profile, run->reading.intent.kind, stop);
    if (!self)
        co_return true;
    // Stopped: no stand-in reply; the walk ends the run.
    if (run->cancelled())
        co_return false;

    if (reply) {
        parts.sessions.appendChatMessage(ChatMessageRole::assistant, *reply);
        parts.activity.logActivity(QStringLiteral("bubble.left.fill"), QStringLiteral("Reply"),
                                askMode ? QStringLiteral("Ask mode") : QStringLiteral("Chat"));
        parts.progress.apply(1.0, QStringLiteral("Complete"), QStringLiteral("Reply ready"), model);
        co_return true;
    }
    if (!askMode)
        co_return false;

    parts.sessions.appendAppMessage(ChatReplyWording::gentleOfflineChatReply(run->prompt));
    if (LocalIntentRouter::looksLikeCasualChat(run->lower)) {
        // The learned store writes its file: off the main thread.
        const QString prompt = run->prompt;
        const auto recordCasual = [prompt] {
            ChatSelfLearnStore::record(prompt, QStringLiteral("question"), true, QStringLiteral("casual"));
        };
        co_await runBlocking(&parts.owner, recordCasual);
        if (!self)
            co_return true;
    }
    parts.progress.apply(1.0, QStringLiteral("Complete"), QStringLiteral("Local reply"), model);
    co_return true;
}
