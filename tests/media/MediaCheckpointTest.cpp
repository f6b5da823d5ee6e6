/*
 * Checks the registry of checkpoint presets: the stored choice, lookup, grouping, and the answers
 * that depend on the models the image server lists. Those answers are fetched off the main thread,
 * since on the main thread the registry does not ask the server and treats it as unknown. The
 * tests therefore script the model list first, run the question through offMainThread and then
 * compare. A server that is down, an empty list and a list without usable names are kept apart,
 * because the self-test reports them differently from the way the fallbacks treat them.
 */
#include "services/media/MediaCheckpoint.h"

#include "MediaServers.h"
#include "services/ai/AIEndpoints.h"
#include "services/media/MediaConfig.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

using MediaCheckpointTest = MediaServersFixture;

// A title as the server lists it, the file name followed by a hash in brackets. A preset has to be
// recognised in spite of that tail.
const char* kSD15Title = "v1-5-pruned-emaonly.safetensors [6ce0161689]";

// An id that is no longer in the registry falls back to sd15, while a known one is kept.
TEST_F(MediaCheckpointTest, ActiveIDRepairsARetiredPreset)
{
    EXPECT_EQ(MediaCheckpoint::activeID(), "sd15");
    MediaCheckpointSettings::activeCheckpointID.set("chilloutmix");
    EXPECT_EQ(MediaCheckpoint::activeID(), "sd15");
    // The repair is written back: the stored value itself changes, not just the answer.
    EXPECT_EQ(MediaCheckpointSettings::activeCheckpointID.stored(), "sd15");
    MediaCheckpointSettings::activeCheckpointID.set("pony_v7");
    EXPECT_EQ(MediaCheckpoint::activeID(), "pony_v7");
}

// Lookup tries the exact id, the name in any letter case, and a part of the file name. When
// several file names contain the key, the order of the registry decides.
TEST_F(MediaCheckpointTest, FindByIdNameOrFilePart)
{
    const struct {
        const char* key;
        const char* id; // nullptr: nothing found
    } cases[] = {
        {"", nullptr},
        {"JUGGERNAUT XL", "juggernaut_xl"}, // the name in any letter case
        {"JUGGERNAUT_XL", nullptr},         // the id exactly only
        {"ponydiffusionv7", "pony_v7"},
        {"XL", "pony_v6"}, // the first file name holding it
        {"v1-5-pruned-emaonly.safetensors", "sd15"},
    };
    for (const auto& c : cases) {
        const std::optional<MediaCheckpoint> found = MediaCheckpoint::find(c.key);
        // A miss and a null id both become an empty string, so one comparison covers found and not
        // found.
        EXPECT_EQ(found ? found->id : QString(), c.id ? QString(c.id) : QString()) << c.key;
    }
}

// Categories come sorted, "Anime" before "Photorealistic", and the presets inside them are listed
// in the order shown. The seven ids here are the seven checkpoints counted by the self-test.
TEST_F(MediaCheckpointTest, ByCategoryGroupsInCodePointOrder)
{
    const auto groups = MediaCheckpoint::byCategory();
    ASSERT_EQ(groups.size(), 2);
    QStringList seen;
    for (const auto& [category, presets] : groups) {
        QStringList ids;
        for (const MediaCheckpoint& preset : presets)
            ids.append(preset.id);
        // Flattened to one line per group, so a failure shows the category along with its ids.
        seen.append(category + ": " + ids.join(","));
    }
    EXPECT_EQ(seen,
              QStringList({"Anime & Stylized: pony_v6,pony_v7,noobai_xl",
                           "Photorealistic: sd15,realvis_v5,realvis_v6,juggernaut_xl"}));
}

// The registry's answers over what the SD server lists, read from it as the pipeline
// does (off the main thread).
TEST_F(MediaCheckpointTest, AnswersFollowTheServersModelList)
{
    struct Case {
        const char* name;
        std::optional<QByteArray> list; // none: the server is down
        bool sdxl;
        const char* workingJuggernaut; // resolveWorking(juggernaut_xl)
        const char* workingPonyV6;
        const char* forPhoto; // bestForIntent of a photo request
    };
    // Without a readable list the answers fall back to sd15. With Juggernaut alone, a request for
    // Pony V6 resolves to Juggernaut, the preset known to be there. An unknown XL model still
    // proves that the server handles SDXL, so the preset asked for is kept although its own file
    // is not listed.
    const Case cases[] = {
        {"down", std::nullopt, false, "sd15", "sd15", "sd15"},
        {"empty list", QByteArray("[]"), false, "sd15", "sd15", "sd15"},
        {"SD 1.5 only", modelList({kSD15Title}), false, "sd15", "sd15", "sd15"},
        {"Juggernaut only", modelList({"juggernautXL_v9RdphotoLightning.safetensors"}), true, "juggernaut_xl",
         "juggernaut_xl", "juggernaut_xl"},
        {"names without titles", QByteArray(R"([{"hash":"1"}])"), false, "sd15", "sd15", "sd15"},
        {"other XL", modelList({"someArtXL_v2.safetensors"}), true, "juggernaut_xl", "pony_v6", "realvis_v6"},
    };
    const MediaCheckpoint juggernaut = *MediaCheckpoint::find("juggernaut_xl");
    const MediaCheckpoint ponyV6 = *MediaCheckpoint::find("pony_v6");
    for (const Case& c : cases) {
        // A row without a list is played by an address where nothing answers; the reply scripted
        // by an earlier row stays in place but is not reached.
        if (c.list)
            sd.setReply("GET", "/sdapi/v1/sd-models", FakeHttpServer::json(*c.list));
        else
            MediaConfig::sdWebUIURLSetting.set("http://127.0.0.1:1");
        // The four questions run in one task on another thread, and the tuple carries their
        // answers back together.
        const auto answers = offMainThread([&] {
                                 return std::make_tuple(MediaCheckpoint::hasSDXLOnServer(),
                                                        MediaCheckpoint::resolveWorking(juggernaut).id,
                                                        MediaCheckpoint::resolveWorking(ponyV6).id,
                                                        MediaCheckpoint::bestForIntent("a real photo of a lake").id);
                             }).get();
        EXPECT_EQ(std::get<0>(answers), c.sdxl) << c.name;
        EXPECT_EQ(std::get<1>(answers), c.workingJuggernaut) << c.name;
        EXPECT_EQ(std::get<2>(answers), c.workingPonyV6) << c.name;
        EXPECT_EQ(std::get<3>(answers), c.forPhoto) << c.name;
        // Undoes the dead address, so that the next row reaches the fake server again.
        MediaConfig::sdWebUIURLSetting.set(sd.baseUrl());
    }
    // The main thread never waits on the network: there the server counts as unknown.
    sd.clearRequests();
    // This list would make the answer true, so the false below can come only from the rule about
    // the main thread. The empty request log confirms that nothing was sent.
    sd.setReply("GET", "/sdapi/v1/sd-models", FakeHttpServer::json(modelList({"juggernautXL_v9RdphotoLightning"})));
    EXPECT_FALSE(MediaCheckpoint::hasSDXLOnServer());
    EXPECT_TRUE(sd.requests().isEmpty());
}

// The report has two shapes. When the image server gives no usable list it has three rows:
// presets, image server and ComfyUI. With a list, a row for each of the seven presets replaces the
// server row, which makes nine.
TEST_F(MediaCheckpointTest, SelfTestRowsPerServer)
{
    using Row = MediaCheckpoint::ReportRow;
    // The install hint names this host, so it is set to a value the expected text can contain.
    AIClient::EndpointSettings::lanHost.set("127.0.0.9");
    const Row
        presets{"Media presets (7 checkpoints)", true,
                "Stable Diffusion 1.5, Pony Diffusion V6 XL, Pony Diffusion V7, NoobAI-XL, RealVisXL V5, RealVisXL V6, "
                "Juggernaut XL"};

    // Both down.
    MediaConfig::sdWebUIURLSetting.set("http://127.0.0.1:1/");
    QList<Row> rows = offMainThread([] { return MediaCheckpoint::testAll(); }).get();
    // The address was set with a trailing slash but is reported without one.
    EXPECT_EQ(rows,
              QList<Row>({presets,
                          {"SD WebUI server", false,
                           "Not reachable at http://127.0.0.1:1 — install SD WebUI on 127.0.0.9:7860"},
                          {"ComfyUI server", false, "Not reachable at http://127.0.0.1:1 — optional"}}));

    // An empty list is an answer here: every preset shows what to pull. Model names count
    // as well as titles.
    MediaConfig::sdWebUIURLSetting.set(sd.baseUrl());
    MediaConfig::comfyUIURLSetting.set(comfy.baseUrl());
    comfy.setReply("GET", "/system_stats", FakeHttpServer::json(R"({"system": {}, "devices": []})"));
    sd.setReply("GET", "/sdapi/v1/sd-models", FakeHttpServer::json("[]"));
    rows = offMainThread([] { return MediaCheckpoint::testAll(); }).get();
    ASSERT_EQ(rows.size(), 9);
    // Row 0 is the preset summary, so the presets start at index 1.
    EXPECT_EQ(rows.at(1), Row({"Stable Diffusion 1.5", false, "Pull v1-5-pruned-emaonly.safetensors on GPU server"}));
    EXPECT_EQ(rows.last(), Row({"ComfyUI server", true, "Reachable at " + comfy.baseUrl()}));

    // A page of 200 that is not the stats is reported as what it was.
    for (const FakeHttpServer::Reply& page : {FakeHttpServer::Reply{200, {}, "<html>hello</html>", "text/html"},
                                              FakeHttpServer::json("{}")}) {
        // The empty JSON object parses well but holds no stats, so it has to be reported in the
        // same way as the HTML page.
        comfy.setReply("GET", "/system_stats", page);
        rows = offMainThread([] { return MediaCheckpoint::testAll(); }).get();
        EXPECT_EQ(rows.last(), Row({"ComfyUI server", false,
                                    "Answered HTTP 200 at " + comfy.baseUrl()
                                        + "/system_stats, but not with ComfyUI's JSON stats — optional"}));
    }

    sd.setReply("GET", "/sdapi/v1/sd-models",
                FakeHttpServer::json(R"([{"title":"Some title"},{"model_name":"ponyDiffusionV7_v7"}])"));
    rows = offMainThread([] { return MediaCheckpoint::testAll(); }).get();
    ASSERT_EQ(rows.size(), 9);
    // Index 3 is the third preset. It is matched through model_name, which here lacks both a title
    // and the .safetensors ending.
    EXPECT_EQ(rows.at(3), Row({"Pony Diffusion V7", true, "SD WebUI checkpoint loaded"}));
    // "Some title" matches no preset, and having Pony V7 loaded does not count for Pony V6.
    EXPECT_FALSE(rows.at(2).passed);

    // Not an array of objects: the server counts as unreachable.
    sd.setReply("GET", "/sdapi/v1/sd-models", FakeHttpServer::json(R"(["v1-5-pruned-emaonly"])"));
    rows = offMainThread([] { return MediaCheckpoint::testAll(); }).get();
    // The per-preset rows are gone again, and the server row is back at index 1.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.at(1).name, "SD WebUI server");
}

} // namespace
