#pragma once

#include <QString>

// Tidies a chat-only model reply before it reaches the chat: tool-call JSON goes, so do
// the models' disclaimers about output-token limits, and blank stretches shrink to one
// empty line. Every step runs in linear time in the reply's length.
namespace ChatReplyCleanup {

// All steps in order: tool JSON, note lines, token-limit lines, blank-line collapse, trim.
QString clean(const QString& reply);

// Each match of (?m)^\s*>\s*Note:.*(?:too large|8k|output tokens|follow-ups|additional
// modules).*\n? becomes one line break.
QString removeLimitNotes(const QString& text);
// Each match of (?m)^.*~?\s*8k\s+output\s+tokens.*\n? becomes one line break.
QString removeTokenLimitLines(const QString& text);
// Every run of three or more line breaks becomes two.
QString collapseBlankLines(const QString& text);

} // namespace ChatReplyCleanup
