#include "services/jobs/MissionManifestStore.h"

#include "platform/JsonFile.h"
#include "services/foundation/StudioLog.h"
#include "support/InstalledStudioFixture.h"
#include "support/MissionSamples.h"
#include "support/TestClock.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <functional>

namespace {

using MissionSamples::job;

class MissionManifestStoreTest : public InstalledStudioFixture {
protected:
    void SetUp() override
    {
        InstalledStudioFixture::SetUp();
        project = projects + "/Shop";
        ASSERT_TRUE(QDir().mkpath(project));
    }

    QByteArray fileBytes() const
    {
        QFile file(MissionManifestStore::manifestPath(project));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void writeObject(const QJsonObject& object) const
    {
        ASSERT_TRUE(writeTestFile(MissionManifestStore::manifestPath(project), QJsonDocument(object).toJson()));
    }

    TestClock::Scope clock;
    QString project;
};

MissionManifest twoJobs()
{
    MissionJob first = job("job-1", MissionJobStatus::done);
    first.acceptanceTests = {"build"};
    first.hyperEligible = true;
    first.prompt = "write the model";
    MissionJob second = job("job-2", MissionJobStatus::failed, {"job-1"}, QStringLiteral("ui"), MissionRole::test);
    second.rollbackNote = "tests red";
    MissionManifest manifest = MissionSamples::manifest({first, second}, "paused");
    manifest.keyDecisions = {"SQLite"};
    manifest.stepwiseApproval = true;
    return manifest;
}

TEST_F(MissionManifestStoreTest, ReadingIsAllOrNothing)
{
    const QJsonObject valid = twoJobs().toJson();
    const auto withJob = [&valid](const std::function<void(QJsonObject&)>& change) {
        QJsonObject object = valid;
        QJsonArray jobs = object["jobs"].toArray();
        QJsonObject second = jobs[1].toObject();
        change(second);
        jobs[1] = second;
        object["jobs"] = jobs;
        return object;
    };
    const auto without = [&valid](const char* key) {
        QJsonObject object = valid;
        object.remove(key);
        return object;
    };
    const auto with = [&valid](const char* key, const QJsonValue& value) {
        QJsonObject object = valid;
        object[key] = value;
        return object;
    };
    struct Case {
        const char* name;
        QJsonObject object;
        bool reads;
    };
    const Case cases[] = {
        {"as written", valid, true},
        {"no missionID", without("missionID"), false},
        {"no prompt", without("prompt"), false},
        {"no blueprintSummary", without("blueprintSummary"), false},
        {"no createdAt", without("createdAt"), false},
        {"no updatedAt", without("updatedAt"), false},
        {"no status", without("status"), false},
        {"no jobs", without("jobs"), false},
        {"null status", with("status", QJsonValue::Null), false},
        {"missionID not a UUID", with("missionID", "mission-1"), false},
        {"missionID a number", with("missionID", 7), false},
        {"prompt a number", with("prompt", 1), false},
        {"jobs an object", with("jobs", QJsonObject()), false},
        {"a job that is a string", with("jobs", QJsonArray{"job-1"}), false},
        {"date without zone", with("createdAt", "2025-03-01T09:30:00"), false},
        {"date alone", with("createdAt", "2025-03-01"), false},
        {"date as seconds", with("updatedAt", 762514200), false},
        {"date with fractions", with("createdAt", "2025-03-01T09:30:00.250Z"), true},
        {"date with offset", with("createdAt", "2025-03-01T10:30:00+01:00"), true},
        {"keyDecisions absent", without("keyDecisions"), true},
        {"keyDecisions null", with("keyDecisions", QJsonValue::Null), true},
        {"keyDecisions a string", with("keyDecisions", "SQLite"), false},
        {"keyDecisions with a number", with("keyDecisions", QJsonArray{1}), false},
        {"stepwiseApproval absent", without("stepwiseApproval"), true},
        {"stepwiseApproval a string", with("stepwiseApproval", "yes"), false},
        {"unknown manifest key", with("owner", "me"), true},
        {"unknown job key", withJob([](QJsonObject& j) { j["extra"] = 1; }), true},
        {"job without parallel_group", withJob([](QJsonObject& j) { j.remove("parallel_group"); }), true},
        {"job with null rollback_note", withJob([](QJsonObject& j) { j["rollback_note"] = QJsonValue::Null; }), true},
        {"job parallel_group a number", withJob([](QJsonObject& j) { j["parallel_group"] = 3; }), false},
        {"job without title", withJob([](QJsonObject& j) { j.remove("title"); }), false},
        {"job without phase", withJob([](QJsonObject& j) { j.remove("phase"); }), false},
        {"job without prompt", withJob([](QJsonObject& j) { j.remove("prompt"); }), false},
        {"job without hyper_eligible", withJob([](QJsonObject& j) { j.remove("hyper_eligible"); }), false},
        {"job without acceptance_tests", withJob([](QJsonObject& j) { j.remove("acceptance_tests"); }), false},
        {"job depends_on a string", withJob([](QJsonObject& j) { j["depends_on"] = "job-1"; }), false},
        {"job hyper_eligible a string", withJob([](QJsonObject& j) { j["hyper_eligible"] = "true"; }), false},
        {"job role unknown", withJob([](QJsonObject& j) { j["owner_role"] = "designer"; }), false},
        {"job role capitalised", withJob([](QJsonObject& j) { j["owner_role"] = "Test"; }), false},
        {"job status unknown", withJob([](QJsonObject& j) { j["status"] = "skipped"; }), false},
        {"job without status", withJob([](QJsonObject& j) { j.remove("status"); }), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeObject(c.object);
        const std::optional<MissionManifest> read = MissionManifestStore::load(project);
        EXPECT_EQ(read.has_value(), c.reads);
        // JSON that does not read as a mission stays for the next save to replace.
        EXPECT_TRUE(QFile::exists(MissionManifestStore::manifestPath(project)));
    }

    QJsonObject bare = without("stepwiseApproval");
    bare.remove("keyDecisions");
    writeObject(withJob([](QJsonObject& j) {
        j.remove("parallel_group");
        j.remove("rollback_note");
    }));
    const std::optional<MissionManifest> optionalsGone = MissionManifestStore::load(project);
    ASSERT_TRUE(optionalsGone);
    EXPECT_EQ(optionalsGone->jobs[1].parallelGroup, std::nullopt);
    EXPECT_EQ(optionalsGone->jobs[1].rollbackNote, std::nullopt);
    writeObject(bare);
    const std::optional<MissionManifest> defaults = MissionManifestStore::load(project);
    ASSERT_TRUE(defaults);
    EXPECT_TRUE(defaults->keyDecisions.isEmpty());
    EXPECT_FALSE(defaults->stepwiseApproval);
}

TEST_F(MissionManifestStoreTest, AFileThatIsNotJsonIsSetAside)
{
    const QString path = MissionManifestStore::manifestPath(project);
    ASSERT_TRUE(writeTestFile(path, "{\"jobs\": [truncated"));
    EXPECT_FALSE(MissionManifestStore::load(project));
    EXPECT_FALSE(QFile::exists(path));
    const QStringList aside = QDir(project + "/.vodozev").entryList({"mission.json.damaged-*"}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);

    // The next save writes a fresh file and leaves the damaged copy alone.
    MissionManifestStore::save(project, twoJobs());
    EXPECT_TRUE(MissionManifestStore::load(project));
    EXPECT_EQ(QDir(project + "/.vodozev").entryList({"mission.json.damaged-*"}, QDir::Files), aside);
}

TEST_F(MissionManifestStoreTest, TheWrittenFileHasSortedKeysAndPlainForms)
{
    clock.clock().setNow(QDateTime(QDate(2026, 5, 4), QTime(12, 0, 7, 900), Qt::UTC));
    MissionManifest manifest = twoJobs();
    manifest.missionID = QUuid("{6f9619ff-8b86-d011-b42d-00c04fc964ff}");
    manifest.createdAt = QDateTime(QDate(2025, 3, 1), QTime(9, 30, 0, 250), Qt::UTC);
    MissionManifestStore::save(project, manifest);

    const QByteArray bytes = fileBytes();
    const QString text = QString::fromUtf8(bytes);
    const QStringList keys = {"\"blueprintSummary\"", "\"createdAt\"", "\"jobs\"", "\"keyDecisions\"",
                              "\"missionID\"", "\"prompt\"", "\"status\"", "\"stepwiseApproval\"", "\"updatedAt\""};
    qsizetype previous = -1;
    for (const QString& key : keys) {
        SCOPED_TRACE(key.toStdString());
        // The manifest's own keys are the last of each name: its jobs, written before its
        // "prompt" and "status", hold those keys too.
        const qsizetype at = text.lastIndexOf(key);
        EXPECT_GT(at, previous);
        previous = at;
    }
    EXPECT_LT(text.indexOf("\"hyper_eligible\""), text.indexOf("\"id\""));
    EXPECT_TRUE(text.contains("\"missionID\": \"6F9619FF-8B86-D011-B42D-00C04FC964FF\""));
    EXPECT_TRUE(text.contains("\"createdAt\": \"2025-03-01T09:30:00Z\""));
    EXPECT_TRUE(text.contains("\"updatedAt\": \"2026-05-04T12:00:07Z\""));
    EXPECT_FALSE(text.contains("null"));

    const QJsonArray jobs = QJsonDocument::fromJson(bytes).object()["jobs"].toArray();
    EXPECT_FALSE(jobs[0].toObject().contains("parallel_group"));
    EXPECT_FALSE(jobs[0].toObject().contains("rollback_note"));
    EXPECT_EQ(jobs[1].toObject()["parallel_group"], "ui");
    EXPECT_EQ(jobs[1].toObject()["rollback_note"], "tests red");
    EXPECT_EQ(jobs[1].toObject()["depends_on"], QJsonArray{"job-1"});
    EXPECT_EQ(jobs[1].toObject()["owner_role"], "test");
    EXPECT_EQ(jobs[0].toObject().keys().size(), 9);

    // Only the written copy carries the save's time.
    EXPECT_EQ(manifest.updatedAt, MissionSamples::sampleDate());
    std::optional<MissionManifest> read = MissionManifestStore::load(project);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->updatedAt, QDateTime(QDate(2026, 5, 4), QTime(12, 0, 7), Qt::UTC));
    read->updatedAt = manifest.updatedAt;
    read->createdAt = manifest.createdAt;
    EXPECT_EQ(*read, manifest);
}

TEST_F(MissionManifestStoreTest, SavesUnderTheNormalisedFolderAndLogsThePathAsPassed)
{
    const QString tilde = "~/DUZIVE/Projects/Tilde";
    MissionManifestStore::save(tilde, twoJobs());
    const QString written = MissionManifestStore::manifestPath(tilde);
    EXPECT_TRUE(written.startsWith('/')) << written.toStdString();
    EXPECT_TRUE(QFile::exists(written));
    EXPECT_EQ(StudioLog::entries().first().message, "Mission manifest saved — 2 jobs at ~/DUZIVE/Projects/Tilde");
}

TEST_F(MissionManifestStoreTest, AFailedWriteIsLoggedAsAnErrorAndKeepsTheOldFile)
{
    MissionManifestStore::save(project, twoJobs());
    const QByteArray before = fileBytes();
    // A folder where the file should be: no write can replace it.
    const QString blocked = projects + "/Blocked";
    ASSERT_TRUE(QDir().mkpath(blocked + "/.vodozev/mission.json"));

    MissionManifestStore::save(blocked, twoJobs());
    const StudioLogEntry last = StudioLog::entries().first();
    EXPECT_EQ(last.level, "ERROR");
    EXPECT_TRUE(last.message.startsWith("Mission manifest not saved — ")) << last.message.toStdString();
    EXPECT_TRUE(last.message.endsWith(" at " + blocked));
    EXPECT_TRUE(QFileInfo(blocked + "/.vodozev/mission.json").isDir());

    // No folder at all is no project: nothing is written anywhere.
    MissionManifestStore::save(QString(), twoJobs());
    EXPECT_EQ(StudioLog::entries().first().level, "ERROR");
    EXPECT_FALSE(MissionManifestStore::load(QString()));
    EXPECT_EQ(fileBytes(), before);
}

TEST_F(MissionManifestStoreTest, OnlyAnUnfinishedMissionInAResumableStatusCanBeResumed)
{
    struct Case {
        const char* status;
        QList<MissionJobStatus> jobs;
        bool resumable;
    };
    using S = MissionJobStatus;
    const Case cases[] = {
        {"running", {S::done, S::queued}, true},
        {"approved", {S::running}, true},
        {"paused", {S::done, S::blocked}, true},
        {"running", {S::done, S::failed}, false},
        {"running", {}, false},
        {"paused", {}, false},
        {"Running", {S::queued}, false},
        {"complete", {S::queued}, false},
        {"draft", {S::queued}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        QList<MissionJob> jobs;
        for (const S status : c.jobs)
            jobs.append(job("job-" + QString::number(jobs.size() + 1), status));
        MissionManifestStore::save(project, MissionSamples::manifest(jobs, c.status));
        EXPECT_EQ(MissionManifestStore::hasResumableMission(project), c.resumable);
    }
    QFile::remove(MissionManifestStore::manifestPath(project));
    EXPECT_FALSE(MissionManifestStore::hasResumableMission(project));
}

} // namespace
