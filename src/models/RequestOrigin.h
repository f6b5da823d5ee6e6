#pragma once

// Who a request, and every run, job, tool call and action it leads to, acts for: the
// user at this machine (typing, or the views acting for the user), a task another device
// sent through the cloud chat sync, or work the system starts on its own for the user
// here (the to-do queue sending the next to-do). Background jobs and agent tasks keep
// the origin of the request that started them. Work from another device never confirms
// a relief plan, never deletes anything, and asks the user here before any tool or
// action marked as needing that; the other two origins are local and never asked.
enum class RequestOrigin { typed, remoteTask, backgroundJob };
