#pragma once

#include "services/tools/PlacedToolCall.h"

#include <QList>

// The tool calls that local models write between the markers of their chat templates,
// when the server hands the raw text back instead of native calls:
//   <tool_call>{"name": …, "arguments": …}</tool_call>, the body JSON or a Python dict;
//   <function=NAME>{JSON arguments}</function>, "<|python_tag|>" before it or not;
//   <function=NAME><parameter=KEY>raw text</parameter>…</function>, inside <tool_call>
//   or not, each value a text without the one line break at either end;
//   [TOOL_CALLS]NAME[ARGS]{…}, with "[CALL_ID]id" before "[ARGS]" or not, back to back;
//   DeepSeek's <｜tool▁call▁begin｜>NAME<｜tool▁sep｜>{…}<｜tool▁call▁end｜>, and its older
//   "function<｜tool▁sep｜>NAME" with the arguments in a fence on the next lines.
// "[TOOL_CALLS]" before a JSON list is left to the JSON reading, which finds every object
// of the list. A marker right after a backtick is quoted in prose, not written to call.
//
// A block whose body cannot be read gives a call with a `problem` (and the name when one
// can be read), so that the model is answered rather than ignored. The calls come in
// text order. One pass: every closing marker is searched once from each place the scan
// has reached, never again over text it has passed.
namespace TaggedToolCalls {

QList<ToolExecutor::PlacedToolCall> find(QStringView text);

} // namespace TaggedToolCalls
