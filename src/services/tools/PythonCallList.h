#pragma once

#include "services/tools/PlacedToolCall.h"

#include <QList>

// Calls written as a Python list of function calls with keyword arguments, as Llama 3.2
// writes them: [read_file(path="a.txt"), get_time()]. Python code and prose use the same
// brackets, so a list is taken only where it stands alone: the whole reply (trimmed,
// "<|python_tag|>" before it or not, inside one code fence or not), a code block that
// holds nothing else, or a line of its own outside code blocks. Llama's end tokens
// ("<|eot_id|>", "<|eom_id|>", "<|end_of_text|>") may follow it; a positional argument,
// or anything else after the list, makes it no call.
namespace PythonCallList {

QList<ToolExecutor::PlacedToolCall> find(QStringView text);

} // namespace PythonCallList
