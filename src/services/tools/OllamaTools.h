#pragma once

#include <QJsonArray>
#include <QSet>
#include <QString>
#include <functional>

// The agent's tool catalogue: the function-tool schemas offered to a model on every
// call of the run loop, and the choice of which of them a task gets. The catalogue is
// the contract with the dispatcher: every name and argument key in it is one that a
// handler reads.
//
// Everything here is built from the tools the areas declared (ToolRegistry), ordered by
// catalogue rank, and built again when the declarations change; any thread may read it.
namespace OllamaTools {

// The whole catalogue, one entry per declared catalogue entry in rank order: {"type": "function", "function":
// {"name", "description", "parameters": {"type": "object", "properties", "required"}}}.
// Every property is {"type": "string"} or {"type": "integer"} and nothing more.
QJsonArray definitions();

// The tools offered to a programming task (declared `offeredForProgramming`).
QSet<QString> buildToolNames();

// The tools for a task's prompt: the catalogue entries named in buildToolNames(), in
// catalogue order, when the prompt reads as a programming task (the registered
// ProgrammingTaskTest); else the whole catalogue. Never fails.
QJsonArray definitions(const QString& prompt);

} // namespace OllamaTools
