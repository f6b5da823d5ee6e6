#pragma once

#include <QRegularExpression>
#include <QString>

// Steps that several keyword predicates share (inside request understanding only).
namespace LocalIntentRouter {

// A remote model is configured and the request is a new-app build that no fix or
// browser repair explains: the remote model builds it, not a template.
bool remoteBuildsNewApp(const QString& lower);
// A servo sketch for an Arduino board: the one template a request names without a
// template word of its own.
bool mentionsServoSketch(const QString& lower);
// "xcode" as a whole word, ignoring case.
bool hasXcodeWord(const QString& lower);
// `pattern` (one of the rules' own literals) with Unicode properties, compiled once per
// process and shared: the rules ask the same patterns of every request.
QRegularExpression compiledPattern(const QString& pattern);

} // namespace LocalIntentRouter
