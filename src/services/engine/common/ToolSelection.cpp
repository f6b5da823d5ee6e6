/*
 * Tells whether a request is programming work by trying the resolved intent's kind first and two
 * text tests after it; the overload for plain text resolves an intent and hands it to the other.
 */
#include "services/engine/common/ToolSelection.h"

#include "services/routing/AllModelsOrchestrator.h"
#include "services/understanding/LocalIntentRouter.h"
#include "services/understanding/MasterTaskIntent.h"

namespace ToolSelection {

bool isProgrammingTask(const QString& prompt)
{
    return isProgrammingTask(MasterTaskIntent::resolve(prompt, std::nullopt));
}

bool isProgrammingTask(const MasterTaskIntent& intent)
{
    using Tag = MasterTaskIntent::KindTag;
    if (intent.kind.tag == Tag::directScaffold || intent.kind.tag == Tag::codeEdit)
        return true;
    if (LocalIntentRouter::scaffoldCodeBuildKeywordsDirect(intent.lower))
        return true;
    // Reached only when both cheaper signs fail; it reads the prompt field, not the lower-cased
    // one.
    return AllModelsOrchestrator::isProgrammingTask(intent.prompt);
}

} // namespace ToolSelection
