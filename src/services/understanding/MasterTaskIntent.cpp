#include "services/understanding/MasterTaskIntent.h"

#include "platform/Text.h"
#include "services/jobs/ParsedUserJob.h"
#include "services/understanding/IntentLexicon.h"
#include "services/understanding/LocalIntentRouter.h"
#include "services/understanding/ProjectTaskResolver.h"
#include "services/understanding/PromptIntentRouter.h"
#include "services/understanding/SelfLearnSink.h"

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

// What the chat learnt from earlier answers, when its sink is registered.
bool learnedConversationOnly(const QString& prompt)
{
    const std::shared_ptr<SelfLearnSink> sink = SelfLearnSink::registered();
    return sink && sink->learnedConversationOnly(prompt);
}

using KindTag = MasterTaskIntent::KindTag;

MasterTaskIntent::Kind kindFor(const QString& prompt, const QString& lower, const std::optional<QString>& projectRoot)
{
    using namespace LocalIntentRouter;
    if (prompt.isEmpty() || looksLikeCasualChat(lower) || looksLikeProjectReadinessQuestion(lower))
        return {KindTag::question, {}};
    if (!IntentLexicon::containsExplicitCreateIntent(lower) && !looksLikeActionTask(lower)
        && learnedConversationOnly(prompt))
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

QString MasterTaskIntent::userFacingStatus() const
{
    switch (kind.tag) {
    case KindTag::directScaffold:
        return QStringLiteral("Building ") + kind.label + QStringLiteral(" in Xcode…");
    case KindTag::imageCreate:
        return QStringLiteral("Generating image…");
    case KindTag::codeEdit:
        return QStringLiteral("Editing project files…");
    case KindTag::creativeWriting:
        return QStringLiteral("Writing…");
    case KindTag::question:
        return QStringLiteral("Answering…");
    case KindTag::genericAction:
        break;
    }
    return QStringLiteral("Running task…");
}

QString MasterTaskIntent::chatAnnouncement() const
{
    switch (kind.tag) {
    case KindTag::directScaffold:
        return QStringLiteral("🔨 **") + userFacingStatus()
            + QStringLiteral("**\n\nScaffolding Swift project, building with xcodebuild, then opening Xcode — not "
                             "image generation.");
    case KindTag::imageCreate:
        return QStringLiteral("🎨 **Generating image…**\n\nUsing SD WebUI — not scaffolding code.");
    case KindTag::codeEdit:
        return QStringLiteral("✏️ **Editing project files…**\n\nEditing source files directly — not generating images.");
    case KindTag::creativeWriting:
    case KindTag::question:
    case KindTag::genericAction:
        break;
    }
    return userFacingStatus();
}

bool MasterTaskIntent::skipHyperArmy() const
{
    using namespace LocalIntentRouter;
    const bool runOnly = looksLikeRunOnlyPhrase(lower);
    const bool plainRun = !looksLikeDirectScaffoldTask(lower) && !(looksLikeIncrementalEdit(lower) && !runOnly)
        && !looksLikeCreativeWritingTask(lower) && !looksLikeProjectReadinessQuestion(lower)
        && !looksLikeOpenInXcodeIntent(lower);
    if (plainRun && (runOnly || ProjectTaskResolver::looksLikeRerun(lower)))
        return true;
    if (looksLikeProjectReadinessQuestion(lower) || prefersTemplateFirstScaffold(lower))
        return true;
    if (looksLikeSimpleMacAppBuild(lower))
        return true;
    if (prefersResearchFirstAIBuild(lower))
        return false;
    if (kind.tag != KindTag::genericAction)
        return true;
    return shouldSkipHyperArmy(prompt);
}
