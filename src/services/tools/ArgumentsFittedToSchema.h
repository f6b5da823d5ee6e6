#pragma once

#include <QJsonObject>

namespace ToolExecutor {

// Calls read from reply text carry every value as the model spelled it, and formats
// such as Qwen3-Coder's parameter blocks spell them all as text. For each top-level
// argument that is a text while the schema's "properties"[key]["type"] is "integer",
// "number", "boolean", "object" or "array" (or a list of types holding one of them and
// not "string"), the value that text spells when it is clean: digits with an optional
// sign for an integer, a JSON number, "true" or "false", JSON text of an object or
// array. Every other argument is kept as it is.
QJsonObject argumentsFittedToSchema(const QJsonObject& arguments, const QJsonObject& parametersSchema);

} // namespace ToolExecutor
