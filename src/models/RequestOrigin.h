#pragma once

// Who a request, and every tool call and action it leads to, acts for: the user at this
// machine (typing, or the views acting for the user), a task another device sent
// through the cloud chat sync, or a background job the user queued earlier. Work from
// another device never confirms a relief plan, never deletes anything, and asks the
// user here before any tool or action marked as needing that.
enum class RequestOrigin { typed, remoteTask, backgroundJob };
