/*
 * Calls the media tools by name through ToolExecutor and checks the text, the ok flag and the
 * effects that come back, with the fixture's fake SD server standing behind the renders. Arguments
 * are loose QVariant maps, so one test pins down how they are converted and which defaults fill
 * the gaps. The other tests go through call(), which runs the tool off the main thread and waits
 * for it. Refusals are checked from two sides: the message returned, and the absence of any
 * request at the server or file on disk. A success has to name its file in a MediaCreated effect.
 */
#include "services/media/MediaToolHandlers.h"

#include "MediaServers.h"
#include "services/chat/GeminiVisionService.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/media/MediaConfig.h"
#include "services/tools/ToolContext.h"
#include "services/tools/ToolDispatcher.h"
#include "support/DeclaredTools.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

class MediaToolHandlersTest : public MediaServersFixture {
protected:
    // The base fixture goes first, then the tools are declared, so a test body can use call()
    // straight away.
    void SetUp() override
    {
        MediaServersFixture::SetUp();
        declareAllTools();
    }

    // The name and the arguments are captured by value, so the work on the other thread does not
    // lean on the caller's references. The get() blocks until the tool has finished, which lets a
    // test look at files and requests right after the call.
    ToolResult call(const QString& name, const QVariantMap& args)
    {
        return offMainThread([name, args] { return ToolExecutor::call(name, args, std::nullopt, ToolContext{}); })
            .get();
    }
};

TEST_F(MediaToolHandlersTest, ImageArgumentsAreReadAsTheToolReadsThem)
{
    struct Case {
        QVariantMap args;
        int width;
        std::optional<double> targetMB;
    };
    // Numbers may come as text, but only when the whole value fits: "512" is read as 512, while
    // 512.5 is not a whole number and 1 << 40 is too large for an int, so both fall back to 1024.
    // For target_mb the text "1.5" counts and " 1.5" with its leading space does not, which leaves
    // the size unset.
    const Case cases[] = {
        {{{"width", "512"}}, 512, std::nullopt},
        {{{"width", 512.5}}, 1024, std::nullopt},
        {{{"width", qint64(1) << 40}}, 1024, std::nullopt},
        {{{"target_mb", 1.5}}, 1024, 1.5},
        {{{"target_mb", 2}}, 1024, 2.0},
        {{{"target_mb", "1.5"}}, 1024, 1.5},
        {{{"target_mb", " 1.5"}}, 1024, std::nullopt},
    };
    for (const Case& c : cases) {
        const MediaGenerator::ImageRequest request = ToolExecutor::imageRequestFromArguments(c.args);
        EXPECT_EQ(request.width, c.width) << c.args.keys().first().toStdString();
        // No case passes a height, so it has to stay at 1024 whatever the width does.
        EXPECT_EQ(request.height, 1024);
        EXPECT_EQ(request.targetMB, c.targetMB);
    }
    // An empty save_path counts as none given, and a number passed as the format is turned into
    // the text "7" instead of being dropped. The style is absent here and falls back to its
    // default.
    const MediaGenerator::ImageRequest defaults = ToolExecutor::imageRequestFromArguments(
        {{"prompt", "a cat"}, {"save_path", ""}, {"checkpoint", "pony_v7"}, {"format", 7}});
    EXPECT_EQ(defaults.prompt, "a cat");
    EXPECT_EQ(defaults.style, "photorealistic");
    EXPECT_FALSE(defaults.savePath);
    EXPECT_EQ(defaults.checkpointID, "pony_v7");
    EXPECT_EQ(defaults.format, "7");
    EXPECT_FALSE(defaults.sizePreset);
    EXPECT_FALSE(defaults.speed);
}

TEST_F(MediaToolHandlersTest, ASavePathOutsideTheWorkspaceIsRefused)
{
    // The server could answer with a good picture, so a failure here can come from the path and
    // not from the render.
    scriptSD(noisyPng(512, 512));
    const QString outside = testHome.path("elsewhere/cat.png");
    const ToolResult result = call("generate_image", {{"prompt", "a cat"}, {"save_path", outside}});
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.text, WorkspaceBoundaryGuard::blockWriteMessage(outside));
    // No request at all shows that the path is checked before the server is contacted.
    EXPECT_TRUE(sd.requests().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(outside));
}

// The whole road of a picture through the dispatcher: rendered, delivered, reported as
// made, and then described by the vision tool.
TEST_F(MediaToolHandlersTest, AGeneratedPictureCanBeAnalysed)
{
    // The picture is noise because a flat one is turned down as empty or corrupt.
    scriptSD(noisyPng(512, 512));
    const ToolResult made = call("generate_image", {{"prompt", "a mountain lake at dawn"}, {"width", "512"}});
    ASSERT_TRUE(made.ok) << made.text.toStdString();
    // The count is asserted first, since first() needs a non-empty list and the std::get after it
    // needs the effect to be a MediaCreated.
    ASSERT_EQ(made.effects.size(), 1);
    const QString path = std::get<ToolEffects::MediaCreated>(made.effects.first()).path;
    EXPECT_TRUE(made.text.contains("\n→ " + path + "\n"));
    EXPECT_TRUE(QFileInfo(path).isFile());
    EXPECT_EQ(QFileInfo(path).path(), normalDir());

    FakeHttpServer gemini;
    GeminiVisionService::baseUrlSetting.set(gemini.baseUrl());
    GeminiVisionService::setApiKey("test-key");
    gemini.setReply("POST", "/v1beta/models/gemini-2.0-flash:generateContent",
                    FakeHttpServer::json(R"({"candidates":[{"content":{"parts":[{"text":"A lake at dawn."}]}}]})"));
    // The question is present but empty, so the prompt has to take its place; the last check looks
    // for that prompt in the request body.
    const ToolResult seen = call("read_image", {{"path", path}, {"question", ""}, {"prompt", "Where is this?"}});
    EXPECT_TRUE(seen.ok);
    EXPECT_EQ(seen.text, "✅ **Gemini Vision** (" + QFileInfo(path).fileName() + ")\n\nA lake at dawn.");
    ASSERT_EQ(gemini.requests().size(), 1);
    EXPECT_TRUE(gemini.requests().first().body.contains("Where is this?"));
}

TEST_F(MediaToolHandlersTest, AFailedRenderIsAFailureWithoutEffects)
{
    // Nothing is expected to listen on port 1, so the render fails at the server check.
    MediaConfig::sdWebUIURLSetting.set("http://127.0.0.1:1");
    const ToolResult result = call("generate_image", {{"prompt", "a cat"}});
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.effects.isEmpty());
    EXPECT_TRUE(result.text.startsWith("❌ SD API at http://127.0.0.1:1 is not responding."))
        << result.text.toStdString();
}

// Videos, models and stories are written where they are asked to be: a place outside the
// workspace (or a relative one) is refused before anything renders.
TEST_F(MediaToolHandlersTest, AnOutsideTargetIsRefused)
{
    scriptSD(noisyPng(512, 512));
    const QString outside = testHome.path("elsewhere/clip.mp4");
    // The refusal quotes the target just as it was passed: the relative "clips/cat.mp4" comes back
    // unresolved. The story tool is given a folder in save_dir where the others get a file in
    // save_path.
    const struct {
        const char* tool;
        QVariantMap args;
        QString target;
    } cases[] = {
        {"generate_video", {{"prompt", "a cat"}, {"save_path", outside}}, outside},
        {"generate_video", {{"prompt", "a cat"}, {"save_path", "clips/cat.mp4"}}, "clips/cat.mp4"},
        {"generate_3d", {{"prompt", "a cat"}, {"save_path", outside}}, outside},
        {"create_story_video", {{"topic", "a cat"}, {"save_dir", testHome.path("elsewhere")}}, testHome.path("elsewhere")},
    };
    for (const auto& c : cases) {
        const ToolResult result = call(c.tool, c.args);
        EXPECT_FALSE(result.ok) << c.tool;
        EXPECT_EQ(result.text, WorkspaceBoundaryGuard::blockWriteMessage(c.target)) << c.tool;
    }
    EXPECT_TRUE(sd.requests().isEmpty());
    // Not even the parent folder may be left behind by a refused call.
    EXPECT_FALSE(QFileInfo::exists(testHome.path("elsewhere")));
}

TEST_F(MediaToolHandlersTest, VideoAndModelToolsFillTheirDefaults)
{
    scriptSD(noisyPng(512, 512));
    const ToolResult clip = call("generate_video", {{"prompt", "a harbour"}, {"save_path", ""}});
    ASSERT_TRUE(clip.ok) << clip.text.toStdString();
    const auto renders = sd.requests("POST", "/sdapi/v1/txt2img");
    // No length is passed, so the default of four seconds applies, and two frames a second make 8
    // renders.
    ASSERT_EQ(renders.size(), 8) << "four seconds";
    EXPECT_TRUE(QJsonDocument::fromJson(renders.first().body)
                    .object()
                    .value("prompt")
                    .toString()
                    .contains(MediaGenerator::styledPrompt("a harbour", "photorealistic")
                              + ", camera angle variation 0, cinematic"));
    ASSERT_EQ(clip.effects.size(), 1);
    const QString video = std::get<ToolEffects::MediaCreated>(clip.effects.first()).path;
    EXPECT_EQ(QFileInfo(video).path(), data + "/media");
    EXPECT_TRUE(QFileInfo(video).isFile());

    // Empties the log of the eight video renders, so that the next prompt read belongs to the
    // model's reference picture.
    sd.clearRequests();
    const ToolResult model = call("generate_3d", {{"prompt", "a teapot"}});
    ASSERT_TRUE(model.ok) << model.text.toStdString();
    EXPECT_TRUE(renderRequest().value("prompt").toString().contains(
        MediaGenerator::styledPrompt("3d model reference sheet, a teapot", "3d")));
    ASSERT_EQ(model.effects.size(), 1);
    EXPECT_TRUE(std::get<ToolEffects::MediaCreated>(model.effects.first()).path.startsWith(data + "/media/ref_"));
}

TEST_F(MediaToolHandlersTest, NothingIsEverUploaded)
{
    // The path is empty, and the answer is still the refusal to upload, with no effect reported.
    const ToolResult result = call("upload_to_social", {{"video_path", ""}});
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.text.startsWith("❌ Social upload disabled — DUZIVE saves photos and videos locally "));
    EXPECT_TRUE(result.effects.isEmpty());
}

} // namespace
