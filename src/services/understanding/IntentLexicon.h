#pragma once

#include <QSet>
#include <QString>

// Keyword knowledge that several routers share, so that a bare greeting never starts a
// build while "hey, build me a calculator" does. Arguments are lower-cased prompts.
namespace IntentLexicon {

// Bare greetings, compared with a whole prompt (lower-cased, trimmed of white space and
// punctuation).
const QSet<QString>& casualGreetings();

// "new project" and the like, or one of the words create, scaffold, build, or the word
// make unless the text says "make sure".
bool containsExplicitCreateIntent(const QString& lower);
// One of the words build, create, make (not counted beside "make sure"), scaffold,
// generate.
bool containsScaffoldVerb(const QString& lower);

// Whether the text names a text or code file by its name ("notes.md", "todo.txt",
// "main.py"): a request that names the files it wants asks for those files.
bool namesTextOrCodeFile(const QString& lower);

// The word as a whole word, ignoring case (Unicode word boundaries).
bool containsWordIgnoringCase(const QString& text, const QString& word);

} // namespace IntentLexicon
