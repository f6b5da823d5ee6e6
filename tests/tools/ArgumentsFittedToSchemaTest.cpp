/*
 * Checks that string arguments turn into the JSON type their schema names when the text spells
 * such a value, and that other arguments stay as they were. One schema serves a table of cases:
 * each case's arguments are parsed, fitted and compared as a whole object, so a dropped or added
 * key fails as surely as a wrong value.
 */
#include "services/tools/ArgumentsFittedToSchema.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

TEST(ArgumentsFittedToSchema, TextsBecomeTheSchemaTypeTheySpell)
{
    // The two unions differ: "maybe" admits no string, so "-7" becomes -7, while "either" admits
    // one, so "3" is already valid and stays text.
    const QJsonObject schema = QJsonDocument::fromJson(R"({"type": "object", "properties": {
        "count": {"type": "integer"}, "ratio": {"type": "number"}, "force": {"type": "boolean"},
        "options": {"type": "object"}, "paths": {"type": "array"}, "name": {"type": "string"},
        "maybe": {"type": ["integer", "null"]}, "either": {"type": ["integer", "string"]}}})")
                                   .object();
    const struct {
        const char* label;
        const char* arguments;
        const char* fitted;
    } cases[]{
        {"texts that spell their schema type",
         R"({"count": "42", "ratio": "-2.5e1", "force": "true", "options": "{\"a\": [1]}", "paths": "[\"a\", \"b\"]", "maybe": "-7"})",
         R"({"count": 42, "ratio": -25, "force": true, "options": {"a": [1]}, "paths": ["a", "b"], "maybe": -7})"},
        {"texts that do not are kept",
         R"({"count": "4.5", "ratio": "fast", "force": "True", "options": "[1]", "paths": "{}", "maybe": "", "either": "3"})",
         R"({"count": "4.5", "ratio": "fast", "force": "True", "options": "[1]", "paths": "{}", "maybe": "", "either": "3"})"},
        {"typed values, strings and unknown keys are untouched",
         R"({"count": 3, "force": false, "name": "12", "extra": "12", "paths": ["x"]})",
         R"({"count": 3, "force": false, "name": "12", "extra": "12", "paths": ["x"]})"},
        {"integer text beyond 64 bits is kept", R"({"count": "99999999999999999999", "ratio": " 1 "})",
         R"({"count": "99999999999999999999", "ratio": 1})"},
    };
    for (const auto& c : cases) {
        const QJsonObject fitted =
            ToolExecutor::argumentsFittedToSchema(QJsonDocument::fromJson(c.arguments).object(), schema);
        EXPECT_EQ(fitted, QJsonDocument::fromJson(c.fitted).object())
            << c.label << "\n  got: " << QJsonDocument(fitted).toJson(QJsonDocument::Compact).toStdString();
    }
    // With no properties in the schema, "1" has no type to be fitted to. The parentheses keep the
    // comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(ToolExecutor::argumentsFittedToSchema(QJsonObject{{"count", "1"}}, QJsonObject{}),
              (QJsonObject{{"count", "1"}}));
}
