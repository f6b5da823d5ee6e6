#include "services/understanding/MasterTaskJobIntentReader.h"

#include "services/understanding/MasterTaskIntent.h"

ParsedUserJob::IntentKind MasterTaskJobIntentReader::intentOf(const QString& text,
                                                              const std::optional<QString>& projectRoot) const
{
    using KindTag = MasterTaskIntent::KindTag;
    switch (MasterTaskIntent::resolve(text, projectRoot).kind.tag) {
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
}
