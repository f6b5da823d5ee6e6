/*
 * Checks the JSON form of a stored chat message in both directions. A small valid message is the
 * base, and the tests set, null, remove or spoil one key after another, so that a failure points
 * at its cause. Five keys are required, and optional values are written when present. Reading
 * gives a whole message or no value, not a partly filled one.
 */
#include "services/chat/StoredChatMessage.h"

#include "platform/DateCodec.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace {

// The id and date are fixed, so two calls give equal messages and a parsed one can be compared
// with a fresh one.
StoredChatMessage minimal()
{
    StoredChatMessage m;
    m.id = QUuid::fromString(QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E"));
    m.role = QStringLiteral("assistant");
    m.text = QStringLiteral("done");
    // The fraction 0.125 is exact in binary, so a difference after a round trip means lost
    // precision and not rounding in the test.
    m.date = DateCodec::fromReferenceSeconds(788918400.125);
    return m;
}

// Makes new ids on each call, so a result can be compared with itself after a round trip but not
// with a second call.
PlanChoicePayload plan()
{
    return PlanChoicePayload{QUuid::createUuid(), QStringLiteral("build a timer"),
                             {PlanOption{QUuid::createUuid(), 1, QStringLiteral("Small"), QStringLiteral("One window")},
                              PlanOption{QUuid::createUuid(), 2, QStringLiteral("Full"), QStringLiteral("Menus too")}}};
}

TEST(StoredChatMessage, EveryOptionalFieldRoundTripsAndIsLeftOutWhenAbsent)
{
    struct Case {
        const char* key;
        std::function<void(StoredChatMessage&)> set;
    };
    // The value false and the empty string are deliberate: a field is written because it is set,
    // not because its value is non-empty.
    const QList<Case> cases{
        {"canvasPath", [](auto& m) { m.canvasPath = QStringLiteral("/p/A/main.swift"); }},
        {"mediaPath", [](auto& m) { m.mediaPath = QStringLiteral("/p/A/cat.png"); }},
        {"planChoice", [](auto& m) { m.planChoice = plan(); }},
        {"planChoiceResolved", [](auto& m) { m.planChoiceResolved = false; }},
        {"planChoiceSelectionLabel", [](auto& m) { m.planChoiceSelectionLabel = QStringLiteral("Small"); }},
        {"workItemKind", [](auto& m) { m.workItemKind = QStringLiteral("build"); }},
        {"workItemLabel", [](auto& m) { m.workItemLabel = QStringLiteral("Build A"); }},
        {"workItemPath", [](auto& m) { m.workItemPath = QStringLiteral("/p/A"); }},
        {"workItemDetail", [](auto& m) { m.workItemDetail = QString(); }},
    };
    // QJsonObject returns its keys in sorted order, so this list is sorted too, and the lists
    // built from it below are sorted again after a key is added.
    const QStringList required{"attachmentPaths", "date", "id", "role", "text"};

    const QJsonObject bare = minimal().toJson();
    EXPECT_EQ(bare.keys(), required);
    EXPECT_EQ(StoredChatMessage::fromJson(bare), minimal());

    for (const Case& c : cases) {
        StoredChatMessage m = minimal();
        m.attachmentPaths = QStringList{QStringLiteral("/p/A/a.txt"), QStringLiteral("/p/B")};
        c.set(m);
        const QJsonObject json = m.toJson();
        QStringList expectedKeys = required;
        expectedKeys.append(QString::fromLatin1(c.key));
        expectedKeys.sort();
        EXPECT_EQ(json.keys(), expectedKeys) << c.key;
        EXPECT_EQ(StoredChatMessage::fromJson(json), m) << c.key;
    }
}

TEST(StoredChatMessage, IdentifiersAreUpperCaseAndDatesKeepTheirFractions)
{
    const QJsonObject json = minimal().toJson();
    // QUuid's own text form is lower case with braces, so the stored form needs a conversion. The
    // comparison is case-sensitive and would notice its loss.
    EXPECT_EQ(json.value("id").toString(), QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E"));
    EXPECT_DOUBLE_EQ(json.value("date").toDouble(), 788918400.125);
}

TEST(StoredChatMessage, NullReadsAsNoValue)
{
    QJsonObject json = minimal().toJson();
    for (const char* key : {"canvasPath", "mediaPath", "planChoice", "planChoiceResolved", "workItemKind"})
        json.insert(QString::fromLatin1(key), QJsonValue::Null);
    EXPECT_EQ(StoredChatMessage::fromJson(json), minimal());
}

TEST(StoredChatMessage, MissingRequiredKeyOrWrongTypeFailsTheMessage)
{
    const QJsonObject good = minimal().toJson();
    for (const char* key : {"id", "role", "text", "attachmentPaths", "date"}) {
        QJsonObject json = good;
        json.remove(QString::fromLatin1(key));
        EXPECT_FALSE(StoredChatMessage::fromJson(json)) << "without " << key;
    }
    // A wrong type isn't converted or skipped, even in an optional field: the text "true" is no
    // boolean, and a number as canvasPath fails the whole message. The last row shows that an
    // incomplete nested object fails it too.
    const QList<std::pair<const char*, QJsonValue>> wrong{
        {"id", QStringLiteral("nope")},
        {"date", QStringLiteral("yesterday")},
        {"attachmentPaths", QJsonArray{1}},
        {"canvasPath", 3},
        {"planChoiceResolved", QStringLiteral("true")},
        {"planChoice", QJsonObject{{"prompt", "x"}}},
    };
    for (const auto& [key, value] : wrong) {
        QJsonObject json = good;
        // Overwrites the value of a required key, or adds an optional one that the minimal message
        // doesn't have.
        json.insert(QString::fromLatin1(key), value);
        EXPECT_FALSE(StoredChatMessage::fromJson(json)) << key;
    }
}

} // namespace
