#include "app/PathOpenerRequestRules.h"

#include "services/understanding/LocalIntentRouter.h"

namespace PathOpenerRequestRules {

PathOpener::RequestRules rules()
{
    return {
        &LocalIntentRouter::looksLikeDirectScaffoldTask,
        &LocalIntentRouter::scaffoldCodeBuildKeywordsDirect,
        &LocalIntentRouter::openOnlyIntentKeywordsDirect,
        &LocalIntentRouter::voiceRecorderKeywordsDirect,
        &LocalIntentRouter::voiceRecorderProKeywordsDirect,
        &LocalIntentRouter::wantsOpenGeneratedMediaDirect,
        &LocalIntentRouter::findProject,
        &LocalIntentRouter::normalizedProjectName,
    };
}

} // namespace PathOpenerRequestRules
