/*
 * Runs 3D model generation against fake servers and a test clock. With a key, a task is created by
 * POST, polled by GET until its status settles, and the model is then downloaded from the address
 * in the reply. Without a key, the image server renders a reference sheet instead. The fixture
 * supplies the servers, the clock and the data folder, and file names carry the clock's seconds,
 * so the tests can work out the expected path before they start a run.
 */
#include "services/media/MediaGenerator.h"

#include "MediaServers.h"
#include "services/media/MediaApiKeys.h"
#include "services/media/MediaConfig.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Creation posts to this path; polling adds "/" and the task id to it.
const QString kTasks = "/openapi/v2/text-to-3d";

// Adds a fake Meshy server to the shared media servers, plus helpers that run a generation and
// build task replies.
class Media3DTest : public MediaServersFixture {
protected:
    void SetUp() override
    {
        MediaServersFixture::SetUp();
        // The address ends in a slash while kTasks begins with one, so the requests here also
        // cover how the two are joined.
        MediaConfig::meshyURLSetting.set(meshy.baseUrl() + "/");
    }

    // Runs the generation on another thread, as it does network work, and blocks until the outcome
    // is there. The arguments are captured by copy. Without a save path the generator picks the
    // name itself.
    static MediaGenerator::MediaOutcome model(const QString& prompt, std::optional<QString> savePath = std::nullopt)
    {
        return offMainThread([=] { return MediaGenerator::generate3D(prompt, "3d", savePath); }).get();
    }

    // Builds a poll reply. With no address the model_urls member is left out altogether, which is
    // how a task that has succeeded but has no file yet is played.
    static FakeHttpServer::Reply task(const QByteArray& status, const QString& glb = {})
    {
        QJsonObject body{{"status", QString::fromLatin1(status)}};
        if (!glb.isEmpty())
            body.insert("model_urls", QJsonObject{{"glb", glb}});
        return FakeHttpServer::json(QJsonDocument(body).toJson());
    }

    QString outputDir() const { return data + "/media"; }
    // Read from the test clock, which also supplies the number in the generated file names.
    QString seconds() { return QString::number(time.clock().now().toSecsSinceEpoch()); }

    FakeHttpServer meshy;
};

TEST_F(Media3DTest, AMeshyTaskIsCreatedPolledAndItsModelFetched)
{
    MediaApiKeys::write(MediaApiKeys::kMeshyApiKey, "msy-secret");
    meshy.setReply("POST", kTasks, FakeHttpServer::json(R"({"result":"task-7"})"));
    // Queued replies are used up before the standing one. The polls therefore see PENDING,
    // IN_PROGRESS, SUCCEEDED with a failing download, and SUCCEEDED with a good one.
    meshy.enqueue("GET", kTasks + "/task-7", task("PENDING"));
    meshy.enqueue("GET", kTasks + "/task-7", task("IN_PROGRESS"));
    // The first download answers with an error page: it is fetched again at the next poll.
    meshy.enqueue("GET", kTasks + "/task-7", task("SUCCEEDED", meshy.baseUrl() + "/files/model.glb"));
    meshy.setReply("GET", kTasks + "/task-7", task("SUCCEEDED", meshy.baseUrl() + "/files/model.glb"));
    meshy.enqueue("GET", "/files/model.glb", FakeHttpServer::Reply{503, {}, "busy", "text/plain"});
    meshy.setReply("GET", "/files/model.glb", FakeHttpServer::Reply{200, {}, "glTF-binary", "model/gltf-binary"});

    // Worked out before the run, so the name must carry the second at which the run began.
    const QString expected = outputDir() + "/model_" + seconds() + ".glb";
    const MediaGenerator::MediaOutcome outcome = model("a brass teapot");
    EXPECT_EQ(outcome.text, "✅ 3D model GLB → " + expected);
    EXPECT_EQ(outcome.file, expected);
    QFile file(expected);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The content matters as well as the name: the body "busy" of the 503 answer must not end up
    // in the file.
    EXPECT_EQ(file.readAll(), "glTF-binary");

    const auto created = meshy.requests("POST", kTasks);
    ASSERT_EQ(created.size(), 1);
    EXPECT_EQ(created.first().header("Authorization"), "Bearer msy-secret");
    const QJsonObject body = QJsonDocument::fromJson(created.first().body).object();
    EXPECT_EQ(body.value("mode").toString(), "preview");
    EXPECT_EQ(body.value("art_style").toString(), "realistic");
    // The service gets the prompt with the style prefix, not the bare words of the request.
    EXPECT_EQ(body.value("prompt").toString(), MediaGenerator::styledPrompt("a brass teapot", "3d"));
    const auto polls = meshy.requests("GET", kTasks + "/task-7");
    // Two polls while the task is unfinished, one whose download fails, and one that succeeds.
    EXPECT_EQ(polls.size(), 4);
    EXPECT_EQ(polls.first().header("Authorization"), "Bearer msy-secret");
    // The key goes with the API calls but not with the download, whose address comes out of the
    // reply.
    EXPECT_TRUE(meshy.requests("GET", "/files/model.glb").first().header("Authorization").isEmpty());
    // One wait of 3 seconds per poll, 12 seconds in total, spent on the test clock.
    EXPECT_EQ(time.clock().sleeps(), QList<std::chrono::milliseconds>(4, 3000ms));
}

// Covers the ends other than success: a refused creation hands the service's own body back as the
// text, FAILED stops at once, and other states are polled until the limit.
TEST_F(Media3DTest, TheServiceDecidesHowATaskEnds)
{
    MediaApiKeys::write(MediaApiKeys::kMeshyApiKey, "msy-secret");
    struct Case {
        const char* name;
        QByteArray created;
        FakeHttpServer::Reply poll;
        QString text;
        // Expected number of polls. Zero also marks the row whose creation is answered with 401
        // instead of 200.
        int polls;
    };
    // The second row shows that the task id is accepted under "id" as well as "result". EXPIRED
    // does not end the polling, and neither does SUCCEEDED without an address. Both run through 90
    // polls, which at 3 seconds each is 270 seconds of test time.
    const Case cases[] = {
        {"refused key", R"({"message":"Invalid API key"})", task("PENDING"), R"({"message":"Invalid API key"})", 0},
        {"id instead of result", R"({"id":"task-7"})", task("FAILED"), "Meshy 3D generation failed", 1},
        {"pending to the limit", R"({"result":"task-7"})", task("EXPIRED"), "Meshy timed out", 90},
        {"no model address", R"({"result":"task-7"})", task("SUCCEEDED"), "Meshy timed out", 90},
    };
    for (const Case& c : cases) {
        // The poll count below is per row, so the requests of the row before have to go.
        meshy.clearRequests();
        meshy.setReply("POST", kTasks, FakeHttpServer::json(c.created, c.polls == 0 ? 401 : 200));
        meshy.setReply("GET", kTasks + "/task-7", c.poll);
        const MediaGenerator::MediaOutcome outcome = model("a teapot", data + "/teapot.glb");
        EXPECT_EQ(outcome.text, c.text) << c.name;
        EXPECT_FALSE(outcome.file) << c.name;
        EXPECT_EQ(meshy.requests("GET", kTasks + "/task-7").size(), c.polls) << c.name;
        EXPECT_FALSE(QFileInfo::exists(data + "/teapot.glb")) << c.name;
    }
}

TEST_F(Media3DTest, AModelThatCannotBeWrittenIsAFailure)
{
    MediaApiKeys::write(MediaApiKeys::kMeshyApiKey, "msy-secret");
    meshy.setReply("POST", kTasks, FakeHttpServer::json(R"({"result":"t"})"));
    meshy.setReply("GET", kTasks + "/t", task("SUCCEEDED", meshy.baseUrl() + "/m.glb"));
    meshy.setReply("GET", "/m.glb", FakeHttpServer::Reply{200, {}, "glTF", "model/gltf-binary"});
    // The parent folder does not exist. It is not created on the way, so opening the file for
    // writing fails after a good download.
    const QString target = data + "/no-such-folder/teapot.glb";
    const MediaGenerator::MediaOutcome outcome = model("a teapot", target);
    // The text after the colon is left unchecked because the reason for the failure follows there.
    EXPECT_TRUE(outcome.text.startsWith("❌ Could not save the 3D model to " + target + ": "))
        << outcome.text.toStdString();
    EXPECT_FALSE(outcome.file);
}

// Without a key (an empty one included) a reference sheet stands in, wherever the model
// was asked for.
TEST_F(Media3DTest, WithoutAKeyAReferenceSheetIsRendered)
{
    // The key is present but empty, which must count the same as no key.
    MediaApiKeys::write(MediaApiKeys::kMeshyApiKey, "");
    // Noise, because a flat picture would be turned down as empty or corrupt.
    scriptSD(noisyPng(512, 512));
    const QString reference = outputDir() + "/ref_" + seconds() + ".png";
    // The requested .glb path is not used for the sheet: a PNG must not land under a model's name.
    const MediaGenerator::MediaOutcome outcome = model("a brass teapot", data + "/teapot.glb");
    EXPECT_EQ(outcome.file, reference);
    EXPECT_TRUE(QFileInfo(reference).isFile());
    EXPECT_FALSE(QFileInfo::exists(data + "/teapot.glb"));
    EXPECT_TRUE(outcome.text.startsWith("✅ **ref_")) << outcome.text.toStdString();
    EXPECT_TRUE(outcome.text.endsWith("\n\nFor full 3D .glb/.obj export add Meshy API key in Settings → Media.\nOr "
                                      "install ComfyUI + 3D nodes on GPU server.\nReference image for modeling: "
                                      + reference));
    // Two layers are visible here: the 3D style prefix comes first, then the reference sheet
    // wording wrapped around the user's prompt.
    EXPECT_TRUE(renderRequest().value("prompt").toString().contains(
        "3d render, octane render, cinema 4d, highly detailed 3d model, studio lighting, 3d model reference sheet, a "
        "brass teapot, front side top views, white background"));
    EXPECT_TRUE(meshy.requests().isEmpty());

    // A failed sheet still carries the hint.
    MediaConfig::sdWebUIURLSetting.set("http://127.0.0.1:1");
    // Nothing is expected to listen on port 1, so the render fails. The hint about the key must
    // still follow the error, while no file is reported.
    const MediaGenerator::MediaOutcome failed = model("a brass teapot");
    EXPECT_TRUE(failed.text.startsWith("❌ SD API at http://127.0.0.1:1 is not responding."));
    EXPECT_TRUE(failed.text.contains("\nReference image for modeling: "));
    EXPECT_FALSE(failed.file);
}

} // namespace
