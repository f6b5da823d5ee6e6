#pragma once

#include <QString>

// The coarse kind of a typed request, by keywords alone.
namespace PromptIntentRouter {

enum class Kind { question, greeting, action, imageCreate, planRequest, metaBlueprint, discover };
QString toRaw(Kind kind); // the case name

// Any case; pure apart from the nesting counter shared with MissionIntentRouter.
Kind classify(const QString& prompt);
bool isQuestion(const QString& lower);
bool isPlanRequest(const QString& lower);
// The text without punctuation at both ends is one of the router's own greetings.
bool isGreeting(const QString& lower);

} // namespace PromptIntentRouter
