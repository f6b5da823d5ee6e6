/*
 * Fills PathOpener's rule set with pointers to LocalIntentRouter functions, so the lower layer can
 * call them without depending on this one. The entries are matched by position, so their order
 * must follow PathOpener's declaration.
 */
#include "services/understanding/PathOpenerRequestRules.h"

#include "services/devtools/PathOpener.h"
#include "services/understanding/LocalIntentRouter.h"

namespace PathOpenerRequestRules {

void install()
{
    PathOpener::setRequestRules({
        &LocalIntentRouter::looksLikeDirectScaffoldTask,
        &LocalIntentRouter::scaffoldCodeBuildKeywordsDirect,
        &LocalIntentRouter::openOnlyIntentKeywordsDirect,
        &LocalIntentRouter::voiceRecorderKeywordsDirect,
        &LocalIntentRouter::voiceRecorderProKeywordsDirect,
        &LocalIntentRouter::wantsOpenGeneratedMediaDirect,
        &LocalIntentRouter::findProject,
        &LocalIntentRouter::normalizedProjectName,
    });
}

} // namespace PathOpenerRequestRules
