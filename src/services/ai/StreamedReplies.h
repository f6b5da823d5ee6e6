#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <optional>

// Turns are asked for whole ("stream": false), but a proxy in between, or a server that
// ignores the flag, may still answer in the streamed form: Ollama's one JSON object per
// line, or the server-sent events of the OpenAI-compatible and Anthropic APIs. Each
// function folds such a body into the one object the non-streamed answer would have
// been, for the client's own reader; none when the body is not of that form. Linear in
// the body.
namespace StreamedReplies {

// The stop reason a fold gives a stream that ended without its end (no "[DONE]" and no
// finish reason, no final Ollama line, no "message_stop"): the connection was cut
// mid-reply, so the text and any call in it may be partial. No provider sends it.
inline constexpr char kStoppedMidStream[] = "stopped_mid_stream";

// Lines of {"message": {...}, "done": …, "done_reason": …}: contents and thinking
// joined, tool calls gathered, the last "done_reason" (kStoppedMidStream when the last
// line is not "done").
std::optional<QJsonObject> foldOllamaLines(const QByteArray& body);

// "data: {chunk}" events up to "data: [DONE]": each choice's "delta" pieces (content,
// reasoning, refusal, tool calls by their index with arguments in fragments, the older
// single "function_call") joined into one "message", with the last "finish_reason"
// (kStoppedMidStream when there is neither one nor "[DONE]").
std::optional<QJsonObject> foldOpenAIEvents(const QByteArray& body);

// Anthropic's message events: content blocks started, their text, thinking and input
// JSON deltas joined, and the "stop_reason" of the message delta (kStoppedMidStream when
// there is none and no "message_stop").
std::optional<QJsonObject> foldAnthropicEvents(const QByteArray& body);

} // namespace StreamedReplies
