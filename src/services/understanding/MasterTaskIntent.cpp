#include "services/understanding/MasterTaskIntent.h"

#include "platform/Text.h"
#include "services/jobs/ParsedUserJob.h"
#include "services/understanding/IntentLexicon.h"
#include "services/understanding/LocalIntentRouter.h"
#include "services/understanding/PromptIntentRouter.h"
#include "services/understanding/UnderstandingHooks.h"

#include <mutex>

namespace MasterTaskIntentGuard {

namespace {
std::mutex s_lock;
int s_depth = 0;
} // namespace

int depth()
{
    const std::lock_guard guard(s_lock);
    return s_depth;
}

void setDepth(int depth)
{
    const std::lock_guard guard(s_lock);
    s_depth = depth;
}

} // namespace MasterTaskIntentGuard

namespace MasterTaskIntentResolution {

// The open-only test, counted as false once it is nested too deep. The lock is held
// for the whole test, which never leads back into resolve().
bool guardedOpenOnly(const QString& lower)
{
    const std::lock_guard guard(MasterTaskIntentGuard::s_lock);
    int& depth = MasterTaskIntentGuard::s_depth;
    if (depth > MasterTaskIntentGuard::kMaxDepth)
        return false;
    ++depth;
    const bool answer = LocalIntentRouter::openOnlyIntentKeywordsDirect(lower);
    --depth;
    return answer;
}

using KindTag = MasterTaskIntent::KindTag;

MasterTaskIntent::Kind kindFor(const QString& prompt, const QString& lower, const std::optional<QString>& projectRoot)
{
    using namespace LocalIntentRouter;
    if (prompt.isEmpty() || looksLikeCasualChat(lower) || looksLikeProjectReadinessQuestion(lower))
        return {KindTag::question, {}};
    if (!IntentLexicon::containsExplicitCreateIntent(lower) && !looksLikeActionTask(lower)
        && UnderstandingHooks::learnedConversationOnly(prompt))
        return {KindTag::question, {}};
    if (looksLikeIncrementalEdit(lower))
        return {KindTag::codeEdit, {}};
    if (looksLikeRunOnlyIntentPublic(lower) || looksLikeWebBrowserRepair(lower) || looksLikeOpenInXcodeIntent(lower))
        return {KindTag::genericAction, {}};
    if (guardedOpenOnly(lower))
        return {KindTag::genericAction, {}};
    if (looksLikeDirectScaffoldTask(lower)
        || (!openOnlyIntentKeywordsDirect(lower)
            && (voiceRecorderKeywordsDirect(lower) || voiceRecorderProKeywordsDirect(lower))))
        return {KindTag::directScaffold, directScaffoldLabel(lower)};
    if (projectRoot && !projectRoot->isEmpty() && isOpenScaffoldProject(*projectRoot)
        && (looksLikeAppFeatureAddition(lower) || looksLikeOpenProjectUIVerification(lower)))
        return {KindTag::codeEdit, {}};
    const PromptIntentRouter::Kind coarse = PromptIntentRouter::classify(prompt);
    if (coarse == PromptIntentRouter::Kind::imageCreate || looksLikeImageRequest(lower))
        return {KindTag::imageCreate, {}};
    if (prefersResearchFirstAIBuild(lower))
        return {KindTag::genericAction, {}};
    if (looksLikeCreativeWritingTask(lower))
        return {KindTag::creativeWriting, {}};
    if (coarse != PromptIntentRouter::Kind::question && !PromptIntentRouter::isQuestion(lower))
        return {KindTag::genericAction, {}};
    return {looksLikeActionTask(lower) ? KindTag::genericAction : KindTag::question, {}};
}

} // namespace MasterTaskIntentResolution


MasterTaskIntent MasterTaskIntent::resolve(const QString& prompt, const std::optional<QString>& projectRoot)
{
    MasterTaskIntent intent;
    intent.prompt = Text::trimmed(ParsedUserJob::normalizePrompt(prompt));
    intent.lower = intent.prompt.toLower();
    intent.kind = MasterTaskIntentResolution::kindFor(intent.prompt, intent.lower, projectRoot);
    return intent;
}

void MasterTaskIntent::installJobIntentReader()
{
    ParsedUserJob::setIntentReader([](const QString& text, const std::optional<QString>& projectRoot) {
        switch (resolve(text, projectRoot).kind.tag) {
        case KindTag::directScaffold:
            return ParsedUserJob::IntentKind::directScaffold;
        case KindTag::imageCreate:
            return ParsedUserJob::IntentKind::imageCreate;
        case KindTag::codeEdit:
            return ParsedUserJob::IntentKind::codeEdit;
        case KindTag::creativeWriting:
            return ParsedUserJob::IntentKind::creativeWriting;
        case KindTag::question:
            return ParsedUserJob::IntentKind::question;
        case KindTag::genericAction:
            break;
        }
        return ParsedUserJob::IntentKind::genericAction;
    });
}
