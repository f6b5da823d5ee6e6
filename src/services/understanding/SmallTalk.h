#pragma once

#include <QString>

// Whether a prompt is small talk as a whole: a greeting, thanks, a presence check, "how are
// you", a question about what the agent is doing, or a bare "help", with nothing beside it
// but words that add nothing ("hi", "there", "lol", "right now"). Only such a prompt may be
// answered by a canned reply without a model: one word more (a file, a verb, a subject)
// asks for something, and a model answers it, however much of the prompt reads as chat.
namespace SmallTalk {

// Any case and punctuation; letters repeated for emphasis ("heyyy") and the usual chat
// spellings ("r u", "thx") count as the word meant. Linear in the text; a text of more
// words than small talk ever has is refused before it is read to the end.
bool isWhole(const QString& text);

} // namespace SmallTalk
