// Small talk and questions about what the agent is doing, told apart from tasks.
#include "services/understanding/LocalIntentRouter.h"

#include "platform/Text.h"
#include "services/jobs/ParsedUserJob.h"
#include "services/understanding/IntentLexicon.h"
#include "services/foundation/KeywordMatch.h"
#include "services/understanding/PromptIntentRouter.h"
#include "services/understanding/SmallTalk.h"

namespace LocalIntentRouter {

using KeywordMatch::containsAny;

namespace {

QString loweredForm(const QString& prompt)
{
    return ParsedUserJob::normalizePrompt(Text::trimmed(prompt)).toLower();
}

} // namespace

bool looksLikeCasualStatusQuestion(const QString& prompt)
{
    const QString l = loweredForm(prompt);
    if (KeywordMatch::trimPunctuationAndSpace(l, true).isEmpty())
        return false;
    if (IntentLexicon::containsExplicitCreateIntent(l) || IntentLexicon::containsScaffoldVerb(l)
        || looksLikeDirectScaffoldTask(l))
        return false;
    // "can you keep working on the parser?" asks for work: a status question is the whole
    // prompt.
    if (!SmallTalk::isWhole(l))
        return false;
    if (containsAny(l, {"are you working on", "you working on", "you are working on", "r you working on",
                        "what are you working on", "what r u working on", "what are u working on", "still working on",
                        "working on walkie", "working on talkie", "you r working on", "you r wroking on"}))
        return true;
    if (l.contains(QLatin1String("working on")))
        return l.contains(QLatin1String("right")) || l.endsWith(QLatin1Char('?'));
    return false;
}

bool looksLikeCasualChat(const QString& lower)
{
    const QString& p = lower;
    const QString l = loweredForm(p);
    const QString c = KeywordMatch::trimPunctuationAndSpace(l, true);
    if (c.isEmpty())
        return true;
    if (IntentLexicon::casualGreetings().contains(c))
        return true;
    if (KeywordMatch::startsWithAny(c, {"hi ", "hey "}) && !IntentLexicon::containsScaffoldVerb(l))
        return true;
    for (const char* opener : {"how are you", "how r you", "how are u", "how r u", "what's up", "whats up",
                               "how is it going", "how's it going", "nice to meet you", "how do you do", "thank you",
                               "thanks", "thx", "ok", "okay", "cool", "nice", "great"}) {
        if (c.startsWith(QLatin1String(opener)))
            return true;
    }
    if (containsAny(p, {"what if", "i'm thinking", "im thinking", "let's discuss", "lets discuss", "brainstorm",
                        "your opinion", "what do you think", "help me think", "talk about", "walk me through",
                        "in theory", "hypothetically", "pros and cons", "difference between", "compare ", "vs ",
                        "tell me about", "explain how", "explain why", "curious about"})
        && !IntentLexicon::containsExplicitCreateIntent(p))
        return true;
    if (containsAny(p, {"plan", "roadmap", "strategy"}) && !IntentLexicon::containsScaffoldVerb(p))
        return true;
    return PromptIntentRouter::isQuestion(p) && !IntentLexicon::containsScaffoldVerb(p);
}

} // namespace LocalIntentRouter
