#include "services/chat/ChatProjectGroup.h"

QString ChatProjectGroup::id() const
{
    return projectPath.isEmpty() ? QStringLiteral("__home__") : projectPath;
}
