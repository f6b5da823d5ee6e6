#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

// The rules the user gave for a project, kept in ".vodozev/project-memory.json" inside
// the project. Every operation reads the file afresh.
namespace ProjectMemoryStore {

// The guard before an agent's file write: for "write_file" and "edit_file" calls with
// a text "path", the refusal when a do-not or restriction rule of the project's memory
// matches the path; none for every other call and when no rule matches.
std::optional<QString> blockingCheck(const QString& name, const QJsonObject& args,
                                     const std::optional<QString>& projectRoot);

} // namespace ProjectMemoryStore
