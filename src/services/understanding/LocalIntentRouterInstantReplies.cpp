// Small talk and status questions answered on the spot, before any model is asked. A
// request that asks the agent to act, or asks for anything at all, never gets a canned
// reply: only a prompt that is small talk as a whole does (SmallTalk::isWhole), so a
// greeting or a question word inside a longer request goes to the model with the rest.
#include "services/understanding/LocalIntentRouter.h"

#include "platform/Text.h"
#include "services/foundation/KeywordMatch.h"
#include "services/foundation/PlatformWords.h"
#include "services/foundation/TaskAuditLog.h"
#include "services/jobs/ParsedUserJob.h"
#include "services/understanding/IntentLexicon.h"
#include "services/understanding/LocalIntentRouterPlanner.h"
#include "services/understanding/ProjectTaskResolver.h"
#include "services/understanding/PromptIntentRouter.h"
#include "services/understanding/SmallTalk.h"

namespace LocalIntentRouter {

using KeywordMatch::containsAny;
using PlatformWords::onThisMachine;

namespace {

constexpr qsizetype kLongestCasualReplyPrompt = 80;
constexpr int kAuditSummaryEntries = 25;

bool equalsOrOpens(const QString& text, KeywordMatch::List phrases)
{
    for (const char* phrase : phrases) {
        const QLatin1String p(phrase);
        if (text == p || text.startsWith(p + QLatin1Char(' ')))
            return true;
    }
    return false;
}

QString walkieTalkieStatusReply()
{
    return QStringLiteral(
        "No walkie-talkie project is active in this chat right now.\n\n"
        "Say **create walkie talkie app** to scaffold one, or check **Repositories** for the projects you have open.");
}

} // namespace

std::optional<QString> instantReply(const QString& prompt)
{
    const QString trimmed = Text::trimmed(prompt);
    if (trimmed.isEmpty())
        return std::nullopt;
    const QString normalised = ParsedUserJob::normalizePrompt(trimmed);
    const QString t = KeywordMatch::trimPunctuationAndSpace(normalised.toLower(), false);
    if (looksLikeActionTask(t))
        return std::nullopt;
    if (looksLikeCasualStatusQuestion(trimmed)) {
        if (containsAny(t, {"walkie", "talkie"}))
            return walkieTalkieStatusReply();
        return QStringLiteral("I'm here in chat — no heavy build running for that question.\n\n"
                              "Tell me what to **create**, **build**, or **fix** and I'll run it ")
               + onThisMachine() + QLatin1Char('.');
    }
    if (ProjectTaskResolver::looksLikeListProjects(t))
        return ProjectTaskResolver::formatProjectList();
    if (containsAny(t, {"audit log", "show audit"}))
        return TaskAuditLog::formatSummary(kAuditSummaryEntries);
    // The project list and the audit summary above answer with what is on disk; what
    // follows is canned, and only for small talk.
    if (!SmallTalk::isWhole(t))
        return std::nullopt;
    if (KeywordMatch::equalsAny(t, {"hi", "hello", "hey", "hiya", "yo", "sup", "howdy", "good morning", "good evening",
                                    "good afternoon"}))
        return QStringLiteral("Hi! I'm DUZIVE — your coding agent ") + onThisMachine()
               + QStringLiteral(".\n\nWhen you're ready, try:\n"
                              "• **create business calculator**\n• **create a web browser**\n"
                              "• **build tone generator in xcode**");
    if (equalsOrOpens(t, {"how are you", "how are u", "how r u", "how r you", "how do you do"}))
        return QStringLiteral("I'm here and ready. What would you like to build or fix ") + onThisMachine()
               + QLatin1Char('?');
    if (containsAny(t, {"are u there", "are you there", "u there", "you there", "anyone there", "still there",
                        "are you alive", "u alive", "ping", "test", "testing", "can you hear me", "hello?"}))
        return QStringLiteral("Yes — I'm here and connected. Tell me what to build, create, or fix and I'll run it ")
               + onThisMachine() + QLatin1Char('.');
    if (KeywordMatch::equalsAny(t, {"thanks", "thank you", "thx", "ok", "okay", "cool", "nice", "great"}))
        return QStringLiteral("You're welcome! Tell me the next task and I'll run it.");
    if (t == QLatin1String("help") || trimmed == QLatin1String("?"))
        return QStringLiteral("I execute tasks ") + onThisMachine()
               + QStringLiteral(" — not just chat.\n\nExamples:\n"
                              "• create folder on desktop called Test\n• create business calculator\n"
                              "• create a web browser\n\nPress Stop if I'm stuck, then try again.");
    if (Text::length(normalised) > kLongestCasualReplyPrompt)
        return std::nullopt;
    if (looksLikeCasualChat(t))
        return QStringLiteral("Got it. Ask me anything, or give me a task — create files, apps, photos, SSH — and "
                              "I'll run it ")
               + onThisMachine() + QLatin1Char('.');
    return std::nullopt;
}

bool isInstantChatOnlyPublic(const QString& prompt)
{
    const QString trimmed = Text::trimmed(prompt);
    if (trimmed.isEmpty())
        return true;
    const QString l = ParsedUserJob::normalizePrompt(trimmed).toLower();
    if (looksLikeCasualStatusQuestion(trimmed))
        return true;
    if (looksLikeActionTask(l) || IntentLexicon::containsExplicitCreateIntent(l) || looksLikeProjectReadinessQuestion(l)
        || looksLikeDirectScaffoldTask(l) || looksLikeImageRequest(l)
        // A command that a later local route knows by its own words ("list vault", "which serial
        // port is my esp32 on"), however much it reads like a question.
        || recognisesByItsWords(trimmed))
        return false;
    if (!SmallTalk::isWhole(l))
        return false;
    if (looksLikeCasualChat(trimmed.toLower()) || looksLikeCasualChat(l))
        return true;
    if (PromptIntentRouter::classify(trimmed) == PromptIntentRouter::Kind::greeting)
        return true;
    return PromptIntentRouter::classify(l) == PromptIntentRouter::Kind::greeting;
}

} // namespace LocalIntentRouter
