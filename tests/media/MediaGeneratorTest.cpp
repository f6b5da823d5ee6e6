/*
 * Runs image generation from request to saved file against fake image servers and a test clock. A
 * run asks the image server for its models, renders, converts the picture to the plan's format and
 * saves it, posting progress notices on the way; when that server is down, ComfyUI may render
 * instead. The tests script the servers first, then generate off the main thread and check the
 * answer text, the file, the requests sent and the notices. Just one generation may run at a time
 * in the process, so several tests also check that a finished or failed run leaves the next one
 * free.
 */
#include "services/media/MediaGenerator.h"

#include "MediaServers.h"
#include "platform/ProcessRunner.h"
#include "services/ai/AIEndpoints.h"
#include "services/ai/GPUIdleCoordinator.h"
#include "services/foundation/PlatformWords.h"
#include "services/media/ComfyUIClient.h"
#include "services/media/MediaConfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Adds helpers to the shared servers for running a generation and for judging a saved file by its
// bytes rather than by its extension.
class MediaGeneratorTest : public MediaServersFixture {
protected:
    // Blocks until the run is over, then drains the notices posted from the other thread, so that
    // a test can look at the progress right after this call.
    MediaGenerator::ImageOutcome generate(MediaGenerator::ImageRequest request)
    {
        MediaGenerator::ImageOutcome outcome
            = offMainThread([request] { return MediaGenerator::generateImage(request); }).get();
        notices.drain();
        return outcome;
    }

    // Static, so lambdas that capture nothing can call it from another thread.
    static MediaGenerator::ImageRequest request(const QString& prompt)
    {
        MediaGenerator::ImageRequest r;
        r.prompt = prompt;
        return r;
    }

    // The first bytes tell the real format. A file that cannot be opened gives an empty array,
    // which then fails the comparison.
    static QByteArray head(const QString& path, int bytes)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.read(bytes) : QByteArray();
    }

    // The quality ImageMagick reads back from a JPEG file.
    static QString jpegQuality(const QString& path)
    {
        // Runs the identify command, so ImageMagick has to be installed on the machine that runs
        // the tests.
        ProcessRunner::Options options;
        options.executable = "identify";
        options.arguments = {"-format", "%Q", path};
        return ProcessRunner::run(options).output.trimmed();
    }
};

// The plain case from end to end: name, folder, format, answer text, prompt sent and progress.
TEST_F(MediaGeneratorTest, APictureLandsInTheNormalFolderAsJpeg)
{
    scriptSD(noisyPng(512, 512));
    const MediaGenerator::ImageOutcome outcome = generate(request("a mountain lake at dawn"));

    ASSERT_TRUE(outcome.file.has_value()) << outcome.text.toStdString();
    // The path is checked in parts because its ending is unique to the run and cannot be
    // predicted.
    const QString path = *outcome.file;
    EXPECT_EQ(QFileInfo(path).path(), normalDir());
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith("mountain_lake_at_dawn_")) << path.toStdString();
    EXPECT_TRUE(path.endsWith(".jpg"));
    // A JPEG file begins with the bytes FF D8 FF.
    EXPECT_EQ(head(path, 3), QByteArray("\xff\xd8\xff"));
    // With no cap the picture is saved once, at quality 82.
    EXPECT_EQ(jpegQuality(path), "82");
    // Whole units of 1024 bytes, rounded down. Both the answer and the last progress notice must
    // show this number.
    const QString kb = QString::number(QFileInfo(path).size() / 1024);
    EXPECT_TRUE(outcome.text.startsWith("✅ **" + QFileInfo(path).fileName() + "**\n→ " + path
                                        + "\n512×512 JPG · JPEG q82 · " + kb + " KB ("))
        << outcome.text.toStdString();
    EXPECT_TRUE(outcome.text.endsWith(" MB) · ~1–2 min GPU · 4–8 min CPU")) << outcome.text.toStdString();
    // The render is first kept in a raw file beside the target, and that file must be gone after
    // the export.
    EXPECT_TRUE(rawFiles(normalDir()).isEmpty());

    // What the model was asked for: the preset's style, the photo style, the plan's quality.
    EXPECT_EQ(renderRequest().value("prompt").toString(),
              "high quality, detailed, photorealistic, ultra detailed, 8k, professional photography, realistic "
              "lighting, a mountain lake at dawn, high quality photo");
    EXPECT_EQ(renderRequest().value("negative_prompt").toString(), MediaGenerator::kNegativePrompt);

    // Each notice becomes "fraction phase", so the list checks the order and number of the steps
    // as well as their values.
    QStringList steps;
    for (const QVariantMap& notice : notices.progress())
        steps.append(QString::number(notice.value("fraction").toDouble()) + " " + notice.value("phase").toString());
    EXPECT_EQ(steps,
              QStringList({"0.08 Generating image", "0.2 Generating image", "0.35 Generating image",
                           "0.95 Saving image", "1 Complete"}));
    EXPECT_EQ(notices.progress().last().value("detail").toString(), kb + " KB JPG");
    // One run reports GPU activity once, not at every progress step.
    EXPECT_EQ(notices.count(GPUIdleCoordinator::activityNotification), 1);
}

// Holds the first render open inside the fake server, so that the second request is certain to
// meet a running one.
TEST_F(MediaGeneratorTest, ASecondGenerationDuringARenderIsAnsweredAtOnce)
{
    // No picture is needed here, as the handler below answers the render request itself.
    scriptSD({});
    RequestGate gate;
    // The gate is captured by reference, and the handler runs on the server's side while this test
    // goes on. It blocks there, which keeps the first generation in progress.
    sd.setHandler([&gate](const FakeHttpServer::RecordedRequest&) {
        gate.wait();
        return FakeHttpServer::json(txt2imgAnswer(noisyPng(512, 512)));
    });
    auto first = offMainThread([] { return MediaGenerator::generateImage(request("a red fox")); });
    // Without this wait the second call could come before the first generation has started, and
    // the test would depend on timing.
    ASSERT_TRUE(gate.waitUntilArrived());

    // Asked on this thread: it must not wait for the render.
    const MediaGenerator::ImageOutcome second = MediaGenerator::generateImage(request("a blue fox"));
    EXPECT_EQ(second.text,
              "❌ Image generation already running — wait for the current image to finish (SD server "
              "handles one at a time).");
    EXPECT_FALSE(second.file);
    // Has to come before get(), which would otherwise wait for a render that the gate is still
    // holding.
    gate.open();
    EXPECT_TRUE(first.get().file.has_value());

    // The first one is over: the next is not refused.
    EXPECT_TRUE(generate(request("a green fox")).file.has_value());
    // The first and the third request reached the server; the refused one sent no render.
    EXPECT_EQ(sd.requests("POST", "/sdapi/v1/txt2img").size(), 2);
}

// Breaks a working setup in one place per case. Whatever goes wrong, the run must end with a
// message, a final "Failed" notice, no file in the folder and no lock left behind.
TEST_F(MediaGeneratorTest, EveryFailureLeavesNoRawFileAndTheNextGenerationFree)
{
    // The first case quotes this host in its advice about the port.
    AIClient::EndpointSettings::lanHost.set("127.0.0.9");
    struct Case {
        const char* name;
        // Applied on top of the working setup that the loop prepares, so a case spells out just
        // what differs.
        std::function<void()> script;
        QString text; // the start of the answer
    };
    // Taken while the setting is intact, since some cases overwrite it and the loop needs it to
    // restore the server.
    const QString url = sd.baseUrl();
    const Case cases[] = {
        {"no server at all", [] { MediaConfig::sdWebUIURLSetting.set("sd-host"); },
         "❌ No image server reachable at sd-host.\n\nSD API on 127.0.0.9:7860 is down or blocked from "
             + PlatformWords::thisMachine()
             + ".\nExpected model: Stable Diffusion 1.5 (SD 1.5 on RX 570 CPU path).\n\nSettings → Media to verify SD "
               "WebUI URL."},
        {"SD down", [] { MediaConfig::sdWebUIURLSetting.set("http://127.0.0.1:1"); },
         "❌ SD API at http://127.0.0.1:1 is not responding."},
        {"flat render", [this] { scriptSD(flatPng(512, 512)); }, "❌ SD API returned an empty or corrupt image ("},
        {"IndexError", [this] { sd.setReply("POST", "/sdapi/v1/txt2img", FakeHttpServer::json("IndexError")); },
         "❌ SD API error on " + url},
        {"no models", [this] { sd.setReply("GET", "/sdapi/v1/sd-models", FakeHttpServer::json("{}")); },
         "❌ SD API at " + url + " returned no models list."},
        {"ComfyUI refuses without a GPU",
         [this] {
             // ComfyUI is tried only after the image server fails, so the case takes that server
             // down first. The extra slash on the ComfyUI address must not show up in the message.
             MediaConfig::sdWebUIURLSetting.set("http://127.0.0.1:1");
             MediaConfig::comfyUIURLSetting.set(comfy.baseUrl() + "/");
             comfy.setReply("GET", "/system_stats",
                            FakeHttpServer::json(R"({"system": {"os": "posix"}, "devices": [{"type": "cpu"}]})"));
         },
         "❌ ComfyUI reached at " + comfy.baseUrl() + ", but no GPU was detected and “Force GPU only” is enabled."},
        // A page of 200 that is not the stats (another web server, another service's
        // JSON) is reported as what it was: it tells nothing about GPUs.
        {"ComfyUI's port serves a web page",
         [this] {
             // The image server does answer here, but with an error, so the message must quote the
             // 404 instead of saying that it is not responding.
             sd.setReply("GET", "/sdapi/v1/sd-models", FakeHttpServer::json("{}", 404));
             MediaConfig::comfyUIURLSetting.set(comfy.baseUrl());
             comfy.setReply("GET", "/system_stats", FakeHttpServer::Reply{200, {}, "<html>stats</html>", "text/html"});
         },
         "❌ SD API at " + url + " answered HTTP 404 to /sdapi/v1/sd-models.\nComfyUI at " + comfy.baseUrl()
             + " answered HTTP 200 to /system_stats, but not with ComfyUI's JSON stats."},
        {"ComfyUI's port serves other JSON",
         [this] {
             sd.setReply("GET", "/sdapi/v1/sd-models", FakeHttpServer::json("{}", 404));
             MediaConfig::comfyUIURLSetting.set(comfy.baseUrl());
             comfy.setReply("GET", "/system_stats", FakeHttpServer::json(R"({"status": "ok"})"));
         },
         "❌ SD API at " + url + " answered HTTP 404 to /sdapi/v1/sd-models.\nComfyUI at " + comfy.baseUrl()
             + " answered HTTP 200 to /system_stats, but not with ComfyUI's JSON stats."},
        // Servers that answer with error pages are reported as what they answered: no
        // GPU verdict on a 404, and no "connected" step before the model list came.
        {"both servers answer 404",
         [this] {
             sd.setReply("GET", "/sdapi/v1/sd-models", FakeHttpServer::json("{}", 404));
             MediaConfig::comfyUIURLSetting.set(comfy.baseUrl());
             comfy.setReply("GET", "/system_stats", FakeHttpServer::json("{}", 404));
         },
         "❌ SD API at " + url + " answered HTTP 404 to /sdapi/v1/sd-models.\nComfyUI at " + comfy.baseUrl()
             + " answered HTTP 404 to /system_stats."},
        {"ComfyUI refuses the render",
         [this] {
             // ComfyUI is up and has a GPU but rejects the graph. The answer then goes back to the
             // image server's failure, the one the user has to solve first.
             MediaConfig::sdWebUIURLSetting.set("http://127.0.0.1:1");
             MediaConfig::comfyUIURLSetting.set(comfy.baseUrl());
             comfy.setReply("GET", "/system_stats", FakeHttpServer::json(R"({"gpu_count": 1})"));
             comfy.setReply("POST", "/prompt", FakeHttpServer::json(R"({"error": "bad graph"})", 400));
         },
         "❌ SD API at http://127.0.0.1:1 is not responding."},
    };
    for (const Case& c : cases) {
        // The order matters: first the working addresses and replies, then the fault. This removes
        // what the case before has changed.
        MediaConfig::sdWebUIURLSetting.set(url);
        MediaConfig::comfyUIURLSetting.set("http://127.0.0.1:1");
        scriptSD(noisyPng(512, 512));
        c.script();
        // A recorder per case, so that the last notice belongs to this run and not to an earlier
        // one.
        NotificationRecorder posted;
        const MediaGenerator::ImageOutcome outcome = generate(request("a mountain lake at dawn"));
        EXPECT_TRUE(outcome.text.startsWith(c.text)) << c.name << ": " << outcome.text.toStdString();
        EXPECT_FALSE(outcome.file) << c.name;
        // The job's progress ends with the failure, never at an earlier step.
        posted.drain();
        ASSERT_FALSE(posted.progress().isEmpty()) << c.name;
        const QVariantMap last = posted.progress().last();
        // A failure also ends at 1.0. A listener can therefore take that fraction as the end of
        // the job and read the phase for the result.
        EXPECT_EQ(last.value("fraction").toDouble(), 1.0) << c.name;
        EXPECT_EQ(last.value("phase").toString(), "Failed") << c.name;
        // The notice carries a short form of the error, so its first 30 characters are looked for
        // in the first line of the answer.
        EXPECT_TRUE(c.text.section('\n', 0, 0).contains(last.value("detail").toString().left(30)))
            << c.name << ": " << last.value("detail").toString().toStdString();
        // The names are compared by content, because comparing the two pointers would not be
        // reliable.
        if (QLatin1String(c.name) == QLatin1String("both servers answer 404")) {
            for (const QVariantMap& step : posted.progress())
                EXPECT_FALSE(step.value("detail").toString().contains("SD server connected"));
        }
        EXPECT_TRUE(rawFiles(normalDir()).isEmpty()) << c.name;
        // Stricter than the check before it: no half-written picture may remain either.
        EXPECT_TRUE(QDir(normalDir()).isEmpty()) << c.name;
    }
    MediaConfig::sdWebUIURLSetting.set(url);
    scriptSD(noisyPng(512, 512));
    // One good run after all the failures shows that none of them kept the generator marked as
    // busy.
    EXPECT_TRUE(generate(request("a mountain lake at dawn")).file.has_value());
}

// The JPEG loop lowers the quality by 6 per pass towards the cap and takes the sixth
// pass whatever its size; a webp plan gets JPEG data under its own extension.
TEST_F(MediaGeneratorTest, ExportFollowsThePlansFormatAndCap)
{
    struct Case {
        const char* prompt;
        // Megabytes of 1,000,000 bytes; empty leaves the request without a cap.
        std::optional<double> targetMB;
        // The format argument of the request, or null to leave it unset.
        const char* format;
        int renderSide; // what SD renders (the plan's render size)
        QSize delivered;
        const char* extension;
        QByteArray magic;
        // The encoder and quality named in the answer, which shows at what quality the export
        // stopped.
        const char* via;
        const char* capLine; // nullptr: no cap
    };
    // In the first row 0.01 MB is 10,000 bytes, too few for 512×512 pixels of noise even at
    // quality 55, so the picture is delivered with a warning. The amount is printed as a whole
    // number and reads "0 MB". In the second row 2 MB is plenty for 640×640, and the picture stays
    // at quality 78. The caps also choose the sizes, rendering at 384 and 512 and enlarging to 512
    // and 640.
    const Case cases[] = {
        {"a noisy field",
         0.01,
         nullptr,
         384,
         {512, 512},
         ".jpg",
         "\xff\xd8\xff",
         "JPEG q55",
         "\n⚠ Slightly over 0 MB target — try smaller preset or lower MB"},
        {"a noisy field",
         2,
         "jpeg",
         512,
         {640, 640},
         ".jpg",
         "\xff\xd8\xff",
         "JPEG q78",
         "\n✓ Within your 2 MB target"},
        {"a noisy field", std::nullopt, "webp", 512, {512, 512}, ".webp", "\xff\xd8\xff", "JPEG q82", nullptr},
        {"a noisy field", std::nullopt, "png", 512, {512, 512}, ".png", "\x89PNG", "PNG", nullptr},
    };
    for (const Case& c : cases) {
        // The fake render has to match the plan's render size, so that the delivered size comes
        // from the export. Noise compresses badly, which is what makes the small cap impossible to
        // meet.
        scriptSD(noisyPng(c.renderSide, c.renderSide));
        MediaGenerator::ImageRequest r = request(c.prompt);
        r.targetMB = c.targetMB;
        if (c.format)
            r.format = QString(c.format);
        const MediaGenerator::ImageOutcome outcome = generate(r);
        ASSERT_TRUE(outcome.file.has_value()) << c.via << ": " << outcome.text.toStdString();
        const QString path = *outcome.file;
        EXPECT_TRUE(path.endsWith(c.extension)) << path.toStdString();
        // Compares as many bytes as the case lists, three for JPEG and four for PNG.
        EXPECT_EQ(head(path, c.magic.size()), c.magic) << c.via;
        // Decoding the file proves the real size, where the label in the text would merely claim
        // it.
        EXPECT_EQ(QImage(path).size(), c.delivered) << c.via;
        // Rebuilds the label from size and extension, for example "512×512 WEBP", although the
        // data in that row is JPEG.
        const QString label = QString::number(c.delivered.width()) + "×" + QString::number(c.delivered.height()) + " "
            + QString(c.extension).mid(1).toUpper();
        EXPECT_TRUE(outcome.text.contains("\n" + label + " · " + c.via + " · ")) << outcome.text.toStdString();
        if (c.capLine) {
            EXPECT_TRUE(outcome.text.endsWith(c.capLine)) << outcome.text.toStdString();
        } else {
            // Without a cap the answer must not mention a target at all, neither met nor missed.
            EXPECT_FALSE(outcome.text.contains("target")) << outcome.text.toStdString();
        }
        EXPECT_TRUE(
            notices.progress().last().value("detail").toString().endsWith(QString(c.extension).mid(1).toUpper()));
        EXPECT_TRUE(rawFiles(normalDir()).isEmpty());
    }
    // One render per case: the quality passes encode the same picture again and do not ask the
    // server for a new one.
    EXPECT_EQ(sd.requests("POST", "/sdapi/v1/txt2img").size(), 4);
}

// A save path is followed when it is absolute and lies outside the Normal folder. Otherwise the
// file gets a generated name inside that folder.
TEST_F(MediaGeneratorTest, ASavePathIsHonouredOutsideTheNormalFolderOnly)
{
    scriptSD(noisyPng(512, 512));
    // Asking for the folder also creates it, so the cases below can write there.
    const QString adult = MediaConfig::adultDir();
    // A project folder is the other kind of place a picture may be saved to.
    ASSERT_TRUE(QDir().mkpath(projects + "/Site/assets"));
    struct Case {
        QString savePath;
        QString expected; // empty: a generated name in the Normal folder
    };
    // The first three rows are a path inside the Normal folder, a relative path and a blank one;
    // none of them is used. The prompt asks for PNG, which is why dawn.jpg is delivered as
    // dawn.png.
    const Case cases[] = {
        {normalDir() + "/picture.png", {}},
        {"pictures/cat.png", {}},
        {"   ", {}},
        {adult + "/night.png", adult + "/night.png"},
        {projects + "/Site/assets/hero.png", projects + "/Site/assets/hero.png"},
        // The delivered file takes the plan's extension.
        {adult + "/dawn.jpg", adult + "/dawn.png"},
    };
    for (const Case& c : cases) {
        MediaGenerator::ImageRequest r = request("a sunrise as png");
        r.savePath = c.savePath;
        const MediaGenerator::ImageOutcome outcome = generate(r);
        ASSERT_TRUE(outcome.file.has_value()) << outcome.text.toStdString();
        if (c.expected.isEmpty()) {
            // The requested name must not survive: the file name starts with the title taken from
            // the prompt.
            EXPECT_EQ(QFileInfo(*outcome.file).path(), normalDir()) << c.savePath.toStdString();
            EXPECT_TRUE(QFileInfo(*outcome.file).fileName().startsWith("sunrise_")) << outcome.file->toStdString();
        } else {
            EXPECT_EQ(*outcome.file, c.expected);
        }
        EXPECT_TRUE(QFileInfo::exists(*outcome.file));
        // Checked next to the delivered file, because the raw file may lie in that folder instead
        // of the Normal one.
        EXPECT_TRUE(rawFiles(QFileInfo(*outcome.file).path()).isEmpty());
    }
}

// Follows the fallback through its stages: stats, queueing the graph, polling the history, and
// downloading the picture.
TEST_F(MediaGeneratorTest, ComfyUIRendersWhenSDIsDown)
{
    MediaConfig::sdWebUIURLSetting.set("http://127.0.0.1:1");
    // Both trailing slashes have to go, or the request paths would not match the scripted ones.
    MediaConfig::comfyUIURLSetting.set(comfy.baseUrl() + "//");
    // A device of type cuda counts as a GPU. The cpu device in the failure cases does not, and the
    // render is refused there.
    comfy.setReply("GET", "/system_stats",
                   FakeHttpServer::json(R"({"system":{},"devices":[{"name":"cuda:0 NVIDIA","type":"cuda"}]})"));
    comfy.setReply("POST", "/prompt", FakeHttpServer::json(R"({"prompt_id":"p-42","number":1})"));
    // First the job is unknown, then it is known but has no outputs. Both mean that it is not
    // finished. The standing reply after them names the picture.
    comfy.enqueue("GET", "/history/p-42", FakeHttpServer::json("{}"));
    comfy.enqueue("GET", "/history/p-42", FakeHttpServer::json(R"({"p-42":{"status":{}}})"));
    comfy.setReply("GET", "/history/p-42", FakeHttpServer::json(R"({"p-42":{"outputs":{"9":{"images":[
        {"filename":"DUZIVE Studio_00001_.png","type":"output","subfolder":""}]}}}})"));
    // An error page, then a cut download, are not saved: the next polls try again.
    comfy.enqueue("GET", "/view", FakeHttpServer::Reply{404, {}, "not found", "text/plain"});
    // The first 300 bytes still begin like a PNG, so the status and the first bytes are not enough
    // to accept a download; the picture has to be complete.
    comfy.enqueue("GET", "/view", FakeHttpServer::Reply{200, {}, noisyPng(512, 512).left(300), "image/png"});
    comfy.setReply("GET", "/view", FakeHttpServer::Reply{200, {}, noisyPng(512, 512), "image/png"});

    const MediaGenerator::ImageOutcome outcome = generate(request("a mountain lake at dawn"));

    ASSERT_TRUE(outcome.file.has_value()) << outcome.text.toStdString();
    EXPECT_EQ(outcome.text, "✅ Stable Diffusion 1.5 → " + *outcome.file + " via ComfyUI (1 GPU detected)");
    // Written as it came, at the render size: the name is the plan's, the data ComfyUI's.
    EXPECT_TRUE(outcome.file->endsWith(".jpg"));
    EXPECT_EQ(QImage(*outcome.file).size(), QSize(512, 512));
    // A PNG under a .jpg name, as the data from ComfyUI is not encoded again.
    EXPECT_EQ(head(*outcome.file, 4), QByteArray("\x89PNG"));
    // Two polls before the output appears, then one for each of the three downloads.
    EXPECT_EQ(comfy.requests("GET", "/history/p-42").size(), 5);
    const auto views = comfy.requests("GET", "/view");
    ASSERT_EQ(views.size(), 3);
    // The space in the name has to survive the escaping on the way to the server.
    EXPECT_EQ(views.last().queryValue("filename"), "DUZIVE Studio_00001_.png");
    EXPECT_EQ(views.last().queryValue("type"), "output");
    EXPECT_EQ(views.last().queryValue("subfolder"), "");
    // Two health retries of SD 2 s apart, then a 2 s wait before each history poll.
    EXPECT_EQ(time.clock().sleeps(), QList<std::chrono::milliseconds>(7, 2000ms));

    // The graph as queued.
    const auto queued = comfy.requests("POST", "/prompt");
    // One job is queued even though two downloads fail; a retry fetches the result again instead
    // of rendering again.
    ASSERT_EQ(queued.size(), 1);
    const QJsonObject body = QJsonDocument::fromJson(queued.first().body).object();
    ASSERT_EQ(body.keys(), QStringList({"prompt"}));
    const QJsonObject graph = body.value("prompt").toObject();
    // QJsonObject keeps its keys sorted, so the class names collected below come in the order of
    // the node ids 3 to 9.
    EXPECT_EQ(graph.keys(), QStringList({"3", "4", "5", "6", "7", "8", "9"}));
    QStringList classes;
    for (const QJsonValue& node : graph)
        classes.append(node.toObject().value("class_type").toString());
    EXPECT_EQ(classes,
              QStringList({"KSampler", "CheckpointLoaderSimple", "EmptyLatentImage", "CLIPTextEncode", "CLIPTextEncode",
                           "VAEDecode", "SaveImage"}));
    const QJsonObject sampler = graph.value("3").toObject().value("inputs").toObject();
    // The seed is random, so its range is checked and not its value.
    EXPECT_GE(sampler.value("seed").toInteger(), 0);
    EXPECT_LE(sampler.value("seed").toInteger(), 999'999'999);
    EXPECT_EQ(sampler.value("steps"), QJsonValue(25));
    // In a ComfyUI graph an input is linked by a pair of node id and output slot, so this takes
    // slot 0 of node 4, the model from the checkpoint loader.
    EXPECT_EQ(sampler.value("model"), QJsonValue(QJsonArray{"4", 0}));
    EXPECT_EQ(sampler.value("latent_image"), QJsonValue(QJsonArray{"5", 0}));
    EXPECT_EQ(graph.value("4").toObject().value("inputs").toObject().value("ckpt_name").toString(),
              "v1-5-pruned-emaonly.safetensors");
    const QJsonObject latent = graph.value("5").toObject().value("inputs").toObject();
    // The latent size is the render size, which is why the saved picture is 512×512.
    EXPECT_EQ(latent, QJsonObject({{"width", 512}, {"height", 512}, {"batch_size", 1}}));
    // Node 6 holds the positive prompt and node 7 the negative one. The start is left open because
    // the preset's style goes in front.
    EXPECT_TRUE(graph.value("6").toObject().value("inputs").toObject().value("text").toString().endsWith(
        "a mountain lake at dawn, high quality photo"));
    EXPECT_EQ(graph.value("7").toObject().value("inputs").toObject().value("text").toString(),
              MediaGenerator::kNegativePrompt);
    // The loader's outputs are model, CLIP and VAE in that order, so slot 2 of node 4 is the VAE
    // that decodes the samples from node 3.
    EXPECT_EQ(graph.value("8").toObject().value("inputs").toObject(),
              QJsonObject({{"samples", QJsonArray{"3", 0}}, {"vae", QJsonArray{"4", 2}}}));
    EXPECT_EQ(graph.value("9").toObject().value("inputs").toObject(),
              QJsonObject({{"filename_prefix", "DUZIVEStudio"}, {"images", QJsonArray{"8", 0}}}));
}

// A job that is accepted but does not finish must end the run instead of blocking later
// generations.
TEST_F(MediaGeneratorTest, ComfyUIGivesUpAfterSixtyPolls)
{
    MediaConfig::sdWebUIURLSetting.set("http://127.0.0.1:1");
    MediaConfig::comfyUIURLSetting.set(comfy.baseUrl());
    // The stats may also give a plain gpu_count in place of a device list, and that is enough to
    // allow the render.
    comfy.setReply("GET", "/system_stats", FakeHttpServer::json(R"({"gpu_count":2})"));
    comfy.setReply("POST", "/prompt", FakeHttpServer::json(R"({"prompt_id":"p-1"})"));
    // A standing reply, so the history stays empty however often it is asked for.
    comfy.setReply("GET", "/history/p-1", FakeHttpServer::json("{}"));

    const MediaGenerator::ImageOutcome outcome = generate(request("a mountain lake at dawn"));
    EXPECT_EQ(outcome.text, "ComfyUI timed out — check GPU server");
    EXPECT_FALSE(outcome.file);
    // At 2 seconds before each poll this makes 120 seconds of test time and no real waiting.
    EXPECT_EQ(comfy.requests("GET", "/history/p-1").size(), 60);
}

// Builds the download address from the parts that the history names. It needs no server, so it
// runs without the fixture.
TEST(ComfyViewURLTest, TheFileNameAndSubfolderAreEscapedTheTypeIsNot)
{
    // An empty subfolder leaves the parameter out, and the space in the type stays as it is.
    EXPECT_EQ(MediaGenerator::comfyViewURL("http://h:8188", "DUZIVE Studio_1.png", "out put", ""),
              "http://h:8188/view?filename=DUZIVE%20Studio_1.png&type=out put");
    // The characters &, = and / are escaped, so a name such as a&b=c.png remains one value and
    // does not split into further parameters.
    EXPECT_EQ(MediaGenerator::comfyViewURL("http://h:8188", "a&b=c.png", "output", "runs/x y"),
              "http://h:8188/view?filename=a%26b%3Dc.png&type=output&subfolder=runs%2Fx%20y");
}

// The style name is matched in any letter case, as "3D_Render" and "Real" show. A style without a
// prefix, here "anime", returns the prompt unchanged.
TEST(StyledPromptTest, StylesPutTheirPrefixInFront)
{
    EXPECT_EQ(MediaGenerator::styledPrompt("a cup", "3D_Render"),
              "3d render, octane render, cinema 4d, highly detailed 3d model, studio lighting, a cup");
    EXPECT_EQ(MediaGenerator::styledPrompt("a cup", "Real"),
              "photorealistic, ultra detailed, 8k, professional photography, realistic lighting, a cup");
    EXPECT_EQ(MediaGenerator::styledPrompt("a cup", "anime"), "a cup");
}

} // namespace
