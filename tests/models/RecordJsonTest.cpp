#include "models/AgentTodoSnapshot.h"
#include "models/AgentTraceEvent.h"
#include "models/JobStatus.h"
#include "models/PlanChoicePayload.h"
#include "models/RecordJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// Text that isn't valid JSON gives an empty object here, so a typo in a test case would look like
// every key missing and could let a failing case pass for the wrong reason.
QJsonObject parse(const char* json) { return QJsonDocument::fromJson(json).object(); }

QStringList sortedKeys(const QJsonObject& json)
{
    QStringList keys = json.keys();
    keys.sort();
    return keys;
}

// Spelled in lower case while the encoded form is expected in upper case; QUuid compares by value,
// so both spellings are the same id.
const QUuid kId = QUuid::fromString(QStringLiteral("8c3d2a1e-4b5f-4a6b-9c7d-0e1f2a3b4c5d"));

AgentTraceEvent fullEvent()
{
    AgentTraceEvent event;
    event.id = kId;
    event.kind = AgentTraceEventKind::edit;
    event.title = QStringLiteral("Edited App.swift");
    event.detail = QStringLiteral("L1-2");
    event.path = QStringLiteral("/home/u/DUZIVE/Projects/App/App.swift");
    event.phase = QStringLiteral("tool");
    // Zero is a real step index. Encoding that took it for "not set" would drop the key and break
    // both the round trip and the count of eleven keys.
    event.stepIndex = 0;
    event.stepTotal = 12;
    event.linesAdded = 3;
    event.linesRemoved = 1;
    // A quarter has an exact binary form, so the event can be compared with plain equality after
    // its trip through text.
    event.ts = 762757567.25;
    return event;
}

AgentTraceEvent bareEvent()
{
    AgentTraceEvent event;
    event.id = kId;
    event.kind = AgentTraceEventKind::status;
    event.title = QStringLiteral("Working");
    event.ts = -5.5;
    return event;
}

// The accepted form is 36 characters, hex digits in either case with dashes at fixed places.
// Several refused texts keep that length (the underscore, the doubled dash, the final g, the
// leading space with one digit dropped), so checking the length alone would not pass. The all-zero
// id is accepted, so a failure has to show as an empty optional and not as a null QUuid.
TEST(RecordJsonUuid, TakesOnlyTheCanonicalForm)
{
    const struct {
        const char* text;
        bool accepted;
    } cases[] = {
        {"8c3d2a1e-4b5f-4a6b-9c7d-0e1f2a3b4c5d", true},
        {"8C3D2A1E-4B5F-4A6B-9C7D-0E1F2A3B4C5D", true},
        {"00000000-0000-0000-0000-000000000000", true},
        {"{8c3d2a1e-4b5f-4a6b-9c7d-0e1f2a3b4c5d}", false}, // braces QUuid would take
        {"8c3d2a1e4b5f4a6b9c7d0e1f2a3b4c5d", false},
        {"8c3d2a1e-4b5f-4a6b-9c7d-0e1f2a3b4c5", false},
        {"8c3d2a1e-4b5f-4a6b-9c7d-0e1f2a3b4c5d0", false},
        {"8c3d2a1e-4b5f-4a6b-9c7d-0e1f2a3b4c5g", false},
        {"8c3d2a1e-4b5f-4a6b-9c7d_0e1f2a3b4c5d", false},
        {"8c3d2a1e--b5f-4a6b-9c7d-0e1f2a3b4c5d", false},
        {" 8c3d2a1e-4b5f-4a6b-9c7d-0e1f2a3b4c5", false},
        {"", false},
    };
    for (const auto& c : cases) {
        const auto id = RecordJson::parseUuid(QString::fromLatin1(c.text));
        EXPECT_EQ(id.has_value(), c.accepted) << c.text;
        if (id) {
            EXPECT_EQ(*id, QUuid::fromString(QString::fromLatin1(c.text))) << c.text;
        }
    }
    // A letter outside the Latin ones never counts as a hex digit.
    EXPECT_FALSE(RecordJson::parseUuid(QStringLiteral("8c3d2a1e-4b5f-4a6b-9c7d-0e1f2a3b4c5\u0661")));
}

TEST(AgentTraceEventJson, RoundTripsWithAndWithoutOptionals)
{
    for (const AgentTraceEvent& event : {fullEvent(), bareEvent()}) {
        SCOPED_TRACE(event.title.toStdString());
        const QJsonObject json = event.toJson();
        EXPECT_EQ(json.value(QStringLiteral("id")).toString(),
                  QStringLiteral("8C3D2A1E-4B5F-4A6B-9C7D-0E1F2A3B4C5D"));
        // Going through compact text, and not just the object in memory, shows that the numbers
        // survive being printed and parsed again.
        const QByteArray text = QJsonDocument(json).toJson(QJsonDocument::Compact);
        EXPECT_EQ(AgentTraceEvent::fromJson(QJsonDocument::fromJson(text).object()), event);
    }
    // An optional that isn't set leaves its key out and is not written as null. Decoding takes
    // both: the next test reads explicit nulls as absent.
    EXPECT_EQ(sortedKeys(bareEvent().toJson()),
              (QStringList{"id", "kind", "title", "ts"}));
    EXPECT_EQ(sortedKeys(fullEvent().toJson()).size(), 11);
}

// The failing cases each spoil one thing in an otherwise valid event. A step index of 1.5 is
// refused, not cut to 1, and an optional key of the wrong type fails the whole event instead of
// being skipped.
TEST(AgentTraceEventJson, DecodingRequiresTheFourKeysAndAKnownKind)
{
    struct Case {
        const char* name;
        const char* json;
        bool decodes;
    };
    const Case cases[] = {
        {"nulls for optionals",
         R"({"id":"8C3D2A1E-4B5F-4A6B-9C7D-0E1F2A3B4C5D","kind":"read","title":"t","ts":1,
             "detail":null,"path":null,"phase":null,"stepIndex":null,"stepTotal":null,
             "linesAdded":null,"linesRemoved":null})",
         true},
        {"lower-case id", R"({"id":"8c3d2a1e-4b5f-4a6b-9c7d-0e1f2a3b4c5d","kind":"read","title":"t","ts":1})", true},
        {"missing id", R"({"kind":"read","title":"t","ts":1})", false},
        {"missing kind", R"({"id":"8C3D2A1E-4B5F-4A6B-9C7D-0E1F2A3B4C5D","title":"t","ts":1})", false},
        {"missing title", R"({"id":"8C3D2A1E-4B5F-4A6B-9C7D-0E1F2A3B4C5D","kind":"read","ts":1})", false},
        {"missing ts", R"({"id":"8C3D2A1E-4B5F-4A6B-9C7D-0E1F2A3B4C5D","kind":"read","title":"t"})", false},
        {"malformed id", R"({"id":"8C3D2A1E4B5F4A6B9C7D0E1F2A3B4C5D","kind":"read","title":"t","ts":1})", false},
        {"unknown kind", R"({"id":"8C3D2A1E-4B5F-4A6B-9C7D-0E1F2A3B4C5D","kind":"Read","title":"t","ts":1})", false},
        {"fractional step", R"({"id":"8C3D2A1E-4B5F-4A6B-9C7D-0E1F2A3B4C5D","kind":"read","title":"t","ts":1,"stepIndex":1.5})", false},
        {"detail as number", R"({"id":"8C3D2A1E-4B5F-4A6B-9C7D-0E1F2A3B4C5D","kind":"read","title":"t","ts":1,"detail":3})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh for each case, so text left by one failure can't be taken for the next one's; a
        // successful decode must leave it empty.
        QString error;
        const auto event = AgentTraceEvent::fromJson(parse(c.json), &error);
        EXPECT_EQ(event.has_value(), c.decodes);
        EXPECT_EQ(error.isEmpty(), c.decodes) << error.toStdString();
    }
}

TEST(AgentTodoSnapshotJson, RoundTripsAndRequiresEveryKey)
{
    const AgentTodoSnapshot todo{QStringLiteral("t-1"), QStringLiteral("Write tests"),
                                 QStringLiteral("in_progress"), QStringLiteral("high")};
    EXPECT_EQ(AgentTodoSnapshot::fromJson(todo.toJson()), todo);
    EXPECT_EQ(sortedKeys(todo.toJson()), (QStringList{"id", "priority", "status", "title"}));
    for (const char* key : {"id", "title", "status", "priority"}) {
        SCOPED_TRACE(key);
        // Rebuilt for each key so that only this one is wrong: first absent, then present as the
        // number 7, while the other three stay valid.
        QJsonObject json = todo.toJson();
        json.remove(QLatin1String(key));
        EXPECT_FALSE(AgentTodoSnapshot::fromJson(json));
        json.insert(QLatin1String(key), 7);
        EXPECT_FALSE(AgentTodoSnapshot::fromJson(json));
    }
}

TEST(PlanChoiceJson, RoundTripsPayloadsAndOptions)
{
    const PlanOption first{QUuid::createUuid(), 1, QStringLiteral("Small"), QStringLiteral("Fix the bug")};
    const PlanOption second{QUuid::createUuid(), 2, QStringLiteral("Large"), QStringLiteral("Rewrite")};
    // The second payload has an empty prompt and no options. Its empty list must still be written
    // as an array, because a missing "options" key makes decoding fail.
    const PlanChoicePayload payloads[] = {
        {QUuid::createUuid(), QStringLiteral("fix it"), {first, second}},
        {QUuid::createUuid(), QString(), {}},
    };
    for (const PlanChoicePayload& payload : payloads) {
        const QJsonObject json = payload.toJson();
        EXPECT_TRUE(json.value(QStringLiteral("options")).isArray());
        EXPECT_EQ(PlanChoicePayload::fromJson(json), payload);
    }
    EXPECT_EQ(sortedKeys(first.toJson()), (QStringList{"body", "id", "index", "title"}));
    EXPECT_EQ(PlanOption::fromJson(first.toJson()), first);

    // Two options with the same index, title and body are still different when their ids differ.
    PlanOption otherId = first;
    otherId.id = QUuid::createUuid();
    EXPECT_NE(otherId, first);
}

// One bad option fails the whole payload; it isn't dropped from the list, which would leave a
// shorter choice than the one sent.
TEST(PlanChoiceJson, FailsOnMissingKeysAndMalformedOptions)
{
    struct Case {
        const char* name;
        const char* json;
    };
    const Case cases[] = {
        {"missing options", R"({"requestID":"8C3D2A1E-4B5F-4A6B-9C7D-0E1F2A3B4C5D","prompt":"p"})"},
        {"missing prompt", R"({"requestID":"8C3D2A1E-4B5F-4A6B-9C7D-0E1F2A3B4C5D","options":[]})"},
        {"malformed request id", R"({"requestID":"nope","prompt":"p","options":[]})"},
        {"option without body",
         R"({"requestID":"8C3D2A1E-4B5F-4A6B-9C7D-0E1F2A3B4C5D","prompt":"p",
             "options":[{"id":"8C3D2A1E-4B5F-4A6B-9C7D-0E1F2A3B4C5D","index":1,"title":"t"}]})"},
        {"option that is no object",
         R"({"requestID":"8C3D2A1E-4B5F-4A6B-9C7D-0E1F2A3B4C5D","prompt":"p","options":["x"]})"},
        {"option with a malformed id",
         R"({"requestID":"8C3D2A1E-4B5F-4A6B-9C7D-0E1F2A3B4C5D","prompt":"p",
             "options":[{"id":"1","index":1,"title":"t","body":"b"}]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_FALSE(PlanChoicePayload::fromJson(parse(c.json), &error));
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(JobStatusJson, AcceptsOnlyTheFiveRawTexts)
{
    // The spelling with two l's is the only one accepted, and a number is refused, so a status
    // can't be stored by its position in the enum.
    EXPECT_EQ(jobStatusFromJson(QJsonValue(QStringLiteral("cancelled"))), JobStatus::cancelled);
    EXPECT_EQ(jobStatusFromJson(QJsonValue(QStringLiteral("canceled"))), std::nullopt);
    EXPECT_EQ(jobStatusFromJson(QJsonValue(QStringLiteral("Done"))), std::nullopt);
    EXPECT_EQ(jobStatusFromJson(QJsonValue(2)), std::nullopt);
    for (JobStatus status : {JobStatus::queued, JobStatus::running, JobStatus::done,
                             JobStatus::failed, JobStatus::cancelled})
        EXPECT_EQ(jobStatusFromJson(QJsonValue(toRaw(status))), status);
}

} // namespace
