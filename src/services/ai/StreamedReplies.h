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

// Lines of {"message": {...}, "done": …, "done_reason": …}: contents and thinking
// joined, tool calls gathered, the last "done_reason".
std::optional<QJsonObject> foldOllamaLines(const QByteArray& body);

// "data: {chunk}" events up to "data: [DONE]": each choice's "delta" pieces (content,
// reasoning, refusal, tool calls by their index with arguments in fragments) joined into
// one "message", with the last "finish_reason".
std::optional<QJsonObject> foldOpenAIEvents(const QByteArray& body);

// Anthropic's message events: content blocks started, their text, thinking and input
// JSON deltas joined, and the "stop_reason" of the message delta.
std::optional<QJsonObject> foldAnthropicEvents(const QByteArray& body);

} // namespace StreamedReplies
