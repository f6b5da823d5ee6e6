#pragma once

#include "services/generation/AppTemplateText.h"

#include <QString>

// The game templates' texts, stored as resource files under ":/app-templates/games/", and
// the forms in which a game's name and genre enter them. A name is free text typed by a
// user or chosen by a model, so each form keeps it inert where it lands: it can never end
// the literal, comment or element it sits in and turn into code.
namespace GameTemplateText {

// The stored text of `resource` ("godot/project.godot") with every placeholder of
// `values` replaced in one pass. Empty for a resource that is not there.
QString read(const QString& resource, const AppTemplateText::Values& values = {});

// The inside of a double-quoted string literal of GDScript, JavaScript, Python, C#, the
// Godot configuration and YAML: backslash, quote, tab and line breaks escaped, every other
// control character and Unicode line separator written as \uXXXX.
QString codeString(const QString& text);
// Text for an HTML element's content or an attribute value: & < > " ' as entities.
QString htmlText(const QString& text);
// Text for a comment that ends at the line's end: every line break becomes a space.
QString commentLine(const QString& text);
// Text for a C block comment: one line, and no "*/" that would close it early.
QString blockComment(const QString& text);
// A JSON string value, quotes included, as the JSON serializer writes it.
QString jsonString(const QString& text);

} // namespace GameTemplateText
