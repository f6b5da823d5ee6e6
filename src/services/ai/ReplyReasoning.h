#pragma once

#include <QString>

// Reasoning models (DeepSeek-R1, QwQ, qwen3, Groq's raw reasoning format) open their
// text with a <think>…</think> block when the server does not move it into a field of
// its own. The block is what the model thought, not what it answers.
namespace ReplyReasoning {

struct Split {
    QString reasoning; // the block's inside, trimmed; empty when there was none
    QString answer;    // the text after the block, untrimmed
    bool unclosed = false; // the block never closed: the reply stopped inside it
};

// The text split at its opening block. The block may follow white space only. A text
// that holds "</think>" without an opening tag before it (templates that put the
// opening tag into the prompt) is reasoning up to that tag. Linear in the text.
Split split(const QString& text);

// `first` and `second` joined by a blank line, either of them possibly empty.
QString joined(const QString& first, const QString& second);

} // namespace ReplyReasoning
