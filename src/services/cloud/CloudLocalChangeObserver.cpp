/*
 * Passes each reported file change, unaltered, to the shared project sync and keeps no state.
 */
#include "services/cloud/CloudLocalChangeObserver.h"

#include "services/cloud/CloudProjectSync.h"

void CloudLocalChangeObserver::localChange(const QString& absPath, const std::optional<QString>& content, bool deleted)
{
    CloudProjectSync::shared().noteLocalChange(absPath, content, deleted);
}
