/*
 * Sorts a request into one kind by a fixed order of keyword tests in which the first match wins.
 * The mission router decides first, and only what it calls execute goes on to the finer tests for
 * pictures, plans, greetings, questions and actions. Apart from the nesting scope no state is
 * kept, so the order of the tests is what settles a request that fits several kinds.
 */
#include "services/understanding/PromptIntentRouter.h"

#include "platform/Text.h"
#include "services/understanding/ClassifierNesting.h"
#include "services/foundation/KeywordMatch.h"
#include "services/understanding/LocalIntentRouter.h"
#include "services/understanding/MissionIntentRouter.h"

namespace PromptIntentRouter {

namespace {

constexpr qsizetype kLongActionLength = 60;

Kind classifyExecute(const QString& lower)
{
    // Tested first, so a picture request that also reads as a plan, a question or an action stays
    // a picture request.
    if (LocalIntentRouter::looksLikeImageRequest(lower))
        return Kind::imageCreate;
    if (isPlanRequest(lower))
        return Kind::planRequest;
    if (isGreeting(lower))
        return Kind::greeting;
    const bool action = LocalIntentRouter::looksLikeActionTask(lower);
    // Question words also turn up inside orders: "add a list view" contains " list ". The action
    // test therefore overrules the question test.
    if (isQuestion(lower) && !action)
        return Kind::question;
    if (action)
        return Kind::action;
    // With no keyword to go by, length decides: a text of exactly 60 still counts as a question,
    // one of 61 as an action.
    return Text::length(lower) > kLongActionLength ? Kind::action : Kind::question;
}

} // namespace

Kind classify(const QString& prompt)
{
    // Held until the function returns, so the mission router called below runs inside this scope.
    // A call nested too deeply answers question instead of recursing further.
    const ClassifierNesting::Scope scope;
    if (!scope.allowed())
        return Kind::question;
    const QString lower = Text::trimmed(prompt.toLower());
    if (lower.isEmpty())
        return Kind::question;
    switch (MissionIntentRouter::classify(prompt)) {
    case MissionIntentRouter::MissionKind::ask:
        return isGreeting(lower) ? Kind::greeting : Kind::question;
    case MissionIntentRouter::MissionKind::discover:
        return Kind::discover;
    case MissionIntentRouter::MissionKind::metaBlueprint:
        return Kind::metaBlueprint;
    case MissionIntentRouter::MissionKind::execute:
        break;
    }
    return classifyExecute(lower);
}

bool isQuestion(const QString& lower)
{
    for (const char* starter : {"which ", "what ", "who ", "how ", "why ", "when ", "where ", "are you ",
                                "are u ", "is this ", "can you explain", "do you ", "tell me about",
                                "explain ", "list ", "show me ", "help me understand"}) {
        // The starter counts at the beginning or after a space, so "so what now" matches "what "
        // while "somewhat odd" does not.
        const QLatin1String s(starter);
        if (lower.startsWith(s) || lower.contains(QLatin1Char(' ') + s))
            return true;
    }
    return KeywordMatch::containsAny(lower, {"which model", "what model", "who are you", "what are you",
                                             "what can you do", "how do you work", "api key", "what works",
                                             "are you there", "you there", "version", "status"});
}

bool isPlanRequest(const QString& lower)
{
    const bool planWords = lower.startsWith(QLatin1String("plan ")) || lower.contains(QLatin1String(" make a plan"))
                           || lower.contains(QLatin1String("plan how"));
    // Planning words alone are not enough; the text must also name an action, otherwise the later
    // tests decide.
    return planWords && LocalIntentRouter::looksLikeActionTask(lower);
}

bool isGreeting(const QString& lower)
{
    // Only the ends are stripped: "hello!!" becomes "hello", but "hi there" keeps its second word
    // and is not in the list.
    const QString core = KeywordMatch::trimmedWhere(lower, [](QChar c) { return c.isPunct(); });
    return KeywordMatch::equalsAny(core, {"hi", "hello", "hey", "yo", "sup", "howdy", "good morning", "good evening"});
}

QString toRaw(Kind kind)
{
    switch (kind) {
    case Kind::question:
        return QStringLiteral("question");
    case Kind::greeting:
        return QStringLiteral("greeting");
    case Kind::action:
        return QStringLiteral("action");
    case Kind::imageCreate:
        return QStringLiteral("imageCreate");
    case Kind::planRequest:
        return QStringLiteral("planRequest");
    case Kind::metaBlueprint:
        return QStringLiteral("metaBlueprint");
    case Kind::discover:
        break;
    }
    return QStringLiteral("discover");
}

} // namespace PromptIntentRouter
