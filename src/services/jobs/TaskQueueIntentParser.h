#pragma once

#include "services/jobs/TaskQueueIntent.h"

#include <QString>

// Reads a typed or dictated chat text as a to-do queue request by fixed phrases, without
// any model. It only classifies: which task a reference means is the caller's business.
namespace TaskQueueIntentParser {

// First match wins: list, add, delete, cancel, priority change, run, "… send it";
// anything else is none. Never fails; linear in the text's length.
TaskQueueIntent parse(const QString& text);

} // namespace TaskQueueIntentParser
