/*
 * Picks the fixed texts and words used when a reply needs no model. Both functions depend on their
 * argument alone and keep no state, so they can be called in any order.
 */
#include "services/engine/runs/ChatReplyWording.h"

#include "services/foundation/PlatformWords.h"
#include "services/understanding/LocalIntentRouter.h"

namespace ChatReplyWording {

// Tests run from casual to planning to the general answer, and the first match wins.
QString gentleOfflineChatReply(const QString& prompt)
{
    // QString::contains is case sensitive by default, so the prompt is lowered once to let "Plan"
    // match "plan".
    const QString lower = prompt.toLower();
    if (LocalIntentRouter::looksLikeCasualChat(lower))
        return QStringLiteral("I'm here — servers are catching up in the background. What would you like to work on?");
    if (lower.contains(QLatin1String("plan")) || lower.contains(QLatin1String("idea"))
        || lower.contains(QLatin1String("what if")))
        return QStringLiteral("Good question. I'm reconnecting to the AI server quietly — try again in a moment, or "
                              "turn **Auto** on in the model menu so I pick the best available route.\n\n"
                              "Meanwhile, local tools ")
               + PlatformWords::onThisMachine()
               + QStringLiteral(" still work if you say **build** or **create** something concrete.");
    return QStringLiteral("I'm on it — reconnecting in the background. Local tools ") + PlatformWords::onThisMachine()
           + QStringLiteral(" still run if you need a build or file change.");
}

QString learnedIntentKind(const MasterTaskIntent::Kind& kind)
{
    // There is no default case, so a compiler that checks enum switches can point out a newly
    // added tag. The three tags that break share the final word: a codeEdit request gives "chat".
    switch (kind.tag) {
    case MasterTaskIntent::KindTag::genericAction:
        return QStringLiteral("action");
    case MasterTaskIntent::KindTag::question:
        return QStringLiteral("question");
    case MasterTaskIntent::KindTag::creativeWriting:
        return QStringLiteral("creative");
    case MasterTaskIntent::KindTag::directScaffold:
    case MasterTaskIntent::KindTag::imageCreate:
    case MasterTaskIntent::KindTag::codeEdit:
        break;
    }
    return QStringLiteral("chat");
}

} // namespace ChatReplyWording
