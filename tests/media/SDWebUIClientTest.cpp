/*
 * Runs single renders against a fake SD server and checks what is sent, what is saved, what
 * progress is reported and how failures are worded. Each test scripts the server first, then
 * overrides single answers or the handler, then runs trySDWebUI off the main thread. The results
 * are read from three places: the returned kind and message, the recorded request, and the
 * progress notices, which are drained before they are read. Settings such as the server's URL are
 * shared state, so a loop that changes them has to set them again for its next case.
 */
#include "services/media/SDWebUIClient.h"

#include "MediaServers.h"
#include "services/ai/AIEndpoints.h"
#include "services/ai/GPUComputePolicy.h"
#include "services/media/MediaConfig.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Kind = MediaGenerator::SDWebUIResult::Kind;

class SDWebUIClientTest : public MediaServersFixture {
protected:
    // The fields are filled by position, so their order has to match SDRender. The preset name
    // must be a known one because the result of find() is dereferenced unchecked. All renders of a
    // test share one save path.
    MediaGenerator::SDRender render(int width, int height, int steps, int targetWidth, int targetHeight,
                                    const char* preset = "sd15")
    {
        return {"a lake",
                "blurry",
                width,
                height,
                steps,
                targetWidth,
                targetHeight,
                MediaConfig::normalDir() + "/lake_raw.png",
                *MediaCheckpoint::find(preset),
                "Hint"};
    }

    // The request is copied into the task, and the call returns once the render is over.
    MediaGenerator::SDWebUIResult run(const MediaGenerator::SDRender& request)
    {
        return offMainThread([request] { return MediaGenerator::trySDWebUI(request); }).get();
    }
};

// Steps and the time budget follow the GPUs "/health" reports; the budget shows in how
// fast the ticks move towards the end while the render is held at the server.
TEST_F(SDWebUIClientTest, StepsAndBudgetFollowTheServersGPUs)
{
    struct Case {
        int gpus;
        int width, height, steps, targetWidth;
        int sentSteps;
        double budget;
        const char* detailEnd;
    };
    // The steps are lowered but not raised in these rows: 26 become 22 on two GPUs and 16 on the
    // CPU, while 8, 10 and 12 pass unchanged. The budget, in seconds, grows as GPUs go away: the
    // same large picture gets 240 on two GPUs and 1200 on none.
    const Case cases[] = {
        {2, 1344, 768, 26, 3840, 22, 240, "Hint · 2 GPUs"},
        {0, 1344, 768, 26, 3840, 16, 1200, "Hint · SD on CPU (~4–8 min) — server GPUs need root ROCm install"},
        {1, 768, 432, 18, 1920, 16, 420, "Hint"},
        {0, 384, 384, 8, 512, 8, 360, "Hint · SD on CPU (~4–8 min) — server GPUs need root ROCm install"},
        {2, 512, 512, 12, 512, 12, 120, "Hint · 2 GPUs"},
        {1, 512, 512, 10, 640, 10, 180, "Hint"},
    };
    for (const Case& c : cases) {
        scriptSD({}, {"v1-5-pruned-emaonly.safetensors"}, c.gpus);
        sd.clearRequests();
        RequestGate gate;
        // Replaces the scripted answer. The gate keeps the request open so that the test can move
        // the clock in the middle of a render, and the flat picture sent afterwards is refused,
        // which is why each case ends as failed.
        sd.setHandler([&gate](const FakeHttpServer::RecordedRequest&) {
            gate.wait();
            return FakeHttpServer::json(txt2imgAnswer(flatPng(8, 8)));
        });
        // Notices pile up over the cases, so only those after this mark belong to the current one.
        const qsizetype before = notices.progress().size();
        auto result = offMainThread([this, c] {
            return MediaGenerator::trySDWebUI(render(c.width, c.height, c.steps, c.targetWidth, c.targetWidth));
        });
        // The clock may move only once the request is at the server; moved earlier, the time would
        // not pass during the render.
        ASSERT_TRUE(gate.waitUntilArrived());
        // One and a half seconds show two things at once: the text counts whole seconds, "1s
        // elapsed", while the fraction moves by the full 1.5.
        time.clock().advance(1500ms);
        gate.open();
        EXPECT_EQ(result.get().kind, Kind::failed);
        notices.drain();

        EXPECT_EQ(renderRequest().value("steps").toInt(), c.sentSteps) << c.gpus << " GPUs, " << c.steps;
        const QList<QVariantMap> progress = notices.progress().mid(before);
        QList<QVariantMap> ticks;
        QString renderDetail;
        // Ticks are told by the ending of their text. The notice at exactly 0.35 marks the start
        // of the render, and its detail is the text the tick builds on.
        for (const QVariantMap& notice : progress) {
            if (notice.value("detail").toString().endsWith("elapsed"))
                ticks.append(notice);
            else if (notice.value("fraction").toDouble() == 0.35)
                renderDetail = notice.value("detail").toString();
        }
        EXPECT_EQ(renderDetail, c.detailEnd);
        ASSERT_EQ(ticks.size(), 1);
        EXPECT_EQ(ticks.first().value("detail").toString(),
                  renderDetail + (c.gpus == 0 ? " · rendering on CPU" : "") + " · 1s elapsed");
        const double moved = ticks.first().value("fraction").toDouble() - 0.35;
        // Solves the tick's formula for the budget. The bar covers 0.57 over the whole budget, so
        // 1.5 of 240 seconds move it by 0.57 * 1.5 / 240 = 0.0035625, and 0.855 / 0.0035625 gives
        // 240 back.
        EXPECT_NEAR(0.57 * 1.5 / moved, c.budget, 0.01) << c.gpus << " GPUs, " << c.width;
    }
}

TEST_F(SDWebUIClientTest, TheRequestCarriesTheChosenModelAndTheGPUPreference)
{
    struct Case {
        const char* name;
        QStringList models;
        const char* preset;
        bool preferGPU;
        int width, height;
        const char* chosen;
        int sentWidth, sentHeight;
    };
    // The preset's model wins though it stands second in the list, and it is sent with the
    // bracketed part the server listed. The sizes 250 and 1001 go out as 256 and 1000, both
    // multiples of 8; 1000 and 512 already are and stay the same.
    const Case cases[] = {
        {"the preset's model",
         {"other.safetensors [1]", "v1-5-pruned-emaonly.safetensors [6ce0161689]"},
         "sd15",
         true,
         250,
         1001,
         "v1-5-pruned-emaonly.safetensors [6ce0161689]",
         256,
         1000},
        {"none matches: the first is forced",
         {"dreamy.safetensors [9]", "other [2]"},
         "juggernaut_xl",
         false,
         1000,
         512,
         "dreamy.safetensors [9]",
         1000,
         512},
    };
    for (const Case& c : cases) {
        scriptSD(noisyPng(64, 64), c.models, 1);
        sd.clearRequests();
        GPUComputePolicy::Settings::preferGPU.set(c.preferGPU);
        // A target of 0×0 still ends as ok, so a delivered size is not required.
        EXPECT_EQ(run(render(c.width, c.height, 12, 0, 0, c.preset)).kind, Kind::ok) << c.name;

        const QJsonObject body = renderRequest();
        EXPECT_EQ(body.value("prompt").toString(), "a lake") << c.name;
        EXPECT_EQ(body.value("negative_prompt").toString(), "blurry");
        EXPECT_EQ(body.value("width").toInt(), c.sentWidth) << c.name;
        EXPECT_EQ(body.value("height").toInt(), c.sentHeight) << c.name;
        EXPECT_EQ(body.value("cfg_scale").toInt(), 7);
        EXPECT_EQ(body.value("sampler_name").toString(), "DPM++ 2M");
        EXPECT_EQ(body.value("override_settings").toObject(), QJsonObject({{"sd_model_checkpoint", c.chosen}}))
            << c.name;
        // Without the GPU preference the key is left out altogether, not sent as false.
        EXPECT_EQ(body.contains("always_batch_cond_uncond"), c.preferGPU) << c.name;
        if (c.preferGPU) {
            EXPECT_EQ(body.value("always_batch_cond_uncond"), QJsonValue(true));
        }
    }
}

TEST_F(SDWebUIClientTest, ARenderIsSavedAndUpscaledToTheDeliveredSize)
{
    scriptSD(noisyPng(640, 640));
    // Any answer to "/health" means the server is alive; one without device facts is a
    // CPU server.
    sd.setReply("GET", "/health", FakeHttpServer::Reply{503, {}, "busy", "text/plain"});
    const MediaGenerator::SDRender request = render(640, 640, 10, 1280, 1280);

    EXPECT_EQ(run(request).kind, Kind::ok);
    notices.drain();
    // The upscaled picture replaces the 640×640 one at the same path.
    EXPECT_EQ(QImage(request.savePath).size(), QSize(1280, 1280));
    QStringList steps;
    for (const QVariantMap& notice : notices.progress())
        steps.append(QString::number(notice.value("fraction").toDouble()) + " " + notice.value("phase").toString()
                     + ": " + notice.value("detail").toString());
    // The list is compared whole, so an extra, missing or reordered notice fails the test too.
    EXPECT_EQ(steps,
              QStringList({"0.2 Generating image: SD server connected — rendering…",
                           "0.35 Generating image: Hint · SD on CPU (~4–8 min) — server GPUs need root ROCm install",
                           "0.95 Saving image: 1280×1280 4K wallpaper (upscaled from 640×640)"}));
}

TEST_F(SDWebUIClientTest, FailuresSayWhatTheServerDid)
{
    // Another loopback address than the SD server's, so that the restart hint further down can be
    // seen to use this host and not the one in the URL.
    AIClient::EndpointSettings::lanHost.set("127.0.0.9");
    const QString url = sd.baseUrl();
    const QString model = "v1-5-pruned-emaonly.safetensors [6ce0161689]";
    struct Case {
        const char* name;
        std::function<void()> script;
        Kind kind;
        QString message; // the message's start
    };
    const QByteArray image = noisyPng(64, 64);
    // A URL that cannot be used is "unreachable" with no message, while a valid one that does not
    // answer is "failed" with advice. Later rows break one answer at a time: the model list, the
    // info text, the image list and the image itself.
    const Case cases[] = {
        {"no URL", [] { MediaConfig::sdWebUIURLSetting.set("not a url"); }, Kind::unreachable, ""},
        {"health never answers", [] { MediaConfig::sdWebUIURLSetting.set("http://127.0.0.1:1"); }, Kind::failed,
         "❌ SD API at http://127.0.0.1:1 is not responding. On server: pkill -f sd_api_server.py; sleep 15; curl -s "
         "http://127.0.0.1:7860/health"},
        {"empty model list", [this] { sd.setReply("GET", "/sdapi/v1/sd-models", FakeHttpServer::json("[]")); },
         Kind::failed, "❌ SD API at " + url + " returned no models list."},
        {"models without names",
         [this] { sd.setReply("GET", "/sdapi/v1/sd-models", FakeHttpServer::json(R"([{"hash":"6ce0161689"}])")); },
         Kind::failed, "❌ SD API at " + url + " returned no models list."},
        {"IndexError beside an image",
         [this, image] {
             // The answer still holds a good picture, and the IndexError in its info has to win
             // over it.
             sd.setReply("POST", "/sdapi/v1/txt2img",
                         FakeHttpServer::json(
                             txt2imgAnswer(image).replace("\"info\":\"{}\"", "\"info\":\"IndexError: x\"")));
         },
         Kind::failed, "❌ SD API error on " + url + " using \"" + model + "\": {\"images\":"},
        {"no image", [this] { sd.setReply("POST", "/sdapi/v1/txt2img", FakeHttpServer::json(R"({"images":[]})")); },
         Kind::failed,
         "❌ SD API returned no image from " + url + " (model: " + model + ").\nResponse: {\"images\":[]}"},
        {"flat image",
         [this] { sd.setReply("POST", "/sdapi/v1/txt2img", FakeHttpServer::json(txt2imgAnswer(flatPng(64, 64)))); },
         Kind::failed, "❌ SD API returned an empty or corrupt image ("},
    };
    for (const Case& c : cases) {
        // The order matters: the URL and the answers are reset first, then the case's own script
        // breaks one of them. Without the reset, the URL set by the first two cases would carry
        // over.
        MediaConfig::sdWebUIURLSetting.set(url);
        scriptSD(image);
        c.script();
        const MediaGenerator::SDWebUIResult result = run(render(512, 512, 12, 512, 512));
        EXPECT_EQ(result.kind, c.kind) << c.name;
        // An empty expectation demands an empty message; startsWith("") alone would accept any
        // text.
        EXPECT_TRUE(c.message.isEmpty() ? result.message.isEmpty() : result.message.startsWith(c.message))
            << c.name << ": " << result.message.toStdString();
    }
    // The error text names the restart over ssh on the inference host.
    MediaConfig::sdWebUIURLSetting.set(url);
    scriptSD(image);
    // Here the status is 500 as well, unlike the IndexError case, which came in an ordinary
    // answer.
    sd.setReply("POST", "/sdapi/v1/txt2img", FakeHttpServer::json(R"({"error":"OutOfMemory"})", 500));
    EXPECT_TRUE(run(render(512, 512, 12, 512, 512))
                    .message.endsWith("\nRestart: ssh 127.0.0.9 'pkill -f sd_api_server.py; nohup python3 "
                                      "sd_api_server.py > sd_api.log 2>&1 &'"));

    // A raw path that cannot be written.
    scriptSD(image);
    MediaGenerator::SDRender nowhere = render(512, 512, 12, 512, 512);
    // The parent folder does not exist, and the render has to report that instead of creating it:
    // the picture arrives intact and the failure comes from saving.
    nowhere.savePath = testHome.path("missing/folder/x_raw.png");
    const MediaGenerator::SDWebUIResult unsaved = run(nowhere);
    EXPECT_EQ(unsaved.kind, Kind::failed);
    EXPECT_TRUE(unsaved.message.startsWith("Error saving: ")) << unsaved.message.toStdString();
}

} // namespace
