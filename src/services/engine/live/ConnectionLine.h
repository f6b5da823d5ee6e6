#pragma once

#include <QString>

// The connection line of the chat header.
namespace ConnectionLine {

// The line for a connection test's status text. A test only lists a server's models:
// the line says what is reachable, and only a model's answer turns it green.
QString connectionLineFor(const QString& status);

// Whether a connection test's status found a server that lists models.
bool statusListsModels(const QString& status);
// Whether `line` is one a model's answer wrote.
bool isAnsweredLine(const QString& line);

// The line once a model answered through `server` (a base URL or a route's name;
// may be empty) as `model` (may be empty).
QString answeredLine(const QString& server, const QString& model);
// The line when no model answered a step, with the short reason.
QString unansweredLine(const QString& reason);

} // namespace ConnectionLine
