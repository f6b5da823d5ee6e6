#pragma once

#include <QString>

// Requests about the projects that already exist: rerun, delete, list, switch.
namespace ProjectTaskResolver {

// "run again", "rebuild" and the like in a lower-cased request.
bool looksLikeRerun(const QString& lower);

} // namespace ProjectTaskResolver
