/*
 * Pins how the stored GPU switches turn into Ollama request options and a status line, and how a
 * ComfyUI stats reply is judged. The options and the status are computed from the same settings
 * but follow different rules, so the first table checks them side by side. The ComfyUI tests count
 * GPUs in differently shaped replies, then use that count together with the force switch to decide
 * whether an error text is due.
 */
#include "platform/UserDefaults.h"
#include "services/ai/GPUComputePolicy.h"
#include "support/TestHome.h"

#include <QJsonDocument>

namespace {

namespace Keys = GPUComputePolicy::Keys;

class GPUComputePolicyTest : public TestHomeFixture {
protected:
    UserDefaults& defaults = UserDefaults::standard();
};

// Text that does not parse gives an empty object without complaint, so a typo in a case shows up
// as a comparison with {}.
QJsonObject object(const char* json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

TEST_F(GPUComputePolicyTest, OptionsAndStatusTable)
{
    struct Case {
        const char* label;
        std::function<void(UserDefaults&)> store;
        const char* options;
        QString status;
    };
    // Force or GPU-only alone is enough for 999 layers and one thread; with both off the values
    // are 48 and 4. With the preference off or the quiet flag set, both keys are left out. Quiet
    // mode switched off changes the status text but not the options.
    const QList<Case> cases{
        {"nothing stored", [](UserDefaults&) {},
         R"({"num_predict":32768,"num_ctx":4096,"num_gpu":999,"num_thread":1})",
         QStringLiteral("GPU preferred · force on · gpuOnly")},
        {"force off, GPU-only default still applies",
         [](UserDefaults& d) { d.setBool(Keys::forceGPU, false); },
         R"({"num_predict":32768,"num_ctx":4096,"num_gpu":999,"num_thread":1})",
         QStringLiteral("GPU preferred · gpuOnly")},
        {"force and GPU-only off",
         [](UserDefaults& d) {
             d.setBool(Keys::forceGPU, false);
             d.setBool(Keys::gpuOnly, false);
         },
         R"({"num_predict":32768,"num_ctx":4096,"num_gpu":48,"num_thread":4})",
         QStringLiteral("GPU preferred")},
        {"GPU preference off", [](UserDefaults& d) { d.setBool(Keys::preferGPU, false); },
         R"({"num_predict":32768,"num_ctx":4096})",
         QStringLiteral("CPU allowed (GPU preference off) · gpuOnly")},
        {"quiet idle", [](UserDefaults& d) { d.setBool(Keys::gpuIsQuietIdle, true); },
         R"({"num_predict":32768,"num_ctx":4096})",
         QStringLiteral("GPU preferred · force on · gpuOnly · GPUs quiet (Ollama unloaded)")},
        {"quiet idle with quiet mode switched off",
         [](UserDefaults& d) {
             d.setBool(Keys::gpuIsQuietIdle, true);
             d.setBool(Keys::gpuQuietWhenIdle, false);
         },
         R"({"num_predict":32768,"num_ctx":4096})",
         QStringLiteral("GPU preferred · force on · gpuOnly")},
    };
    for (const Case& c : cases) {
        // A case stores just what differs from the defaults, so a gpuOnly=false left by an earlier
        // one would change the results after it.
        for (const QString& key : defaults.keys())
            defaults.remove(key);
        c.store(defaults);
        EXPECT_EQ(GPUComputePolicy::ollamaOptions(), object(c.options)) << c.label;
        EXPECT_EQ(GPUComputePolicy::statusLine(), c.status) << c.label;
    }
}

TEST_F(GPUComputePolicyTest, ComfyGPUCount)
{
    struct Case {
        const char* stats;
        int count;
    };
    // An explicit gpu_count wins even when it is 0 and a cuda device is listed. In the third case
    // the cpu entry is skipped, while the cuda type and the bare text "rocm0" make 2. The fourth
    // finds its one GPU in the nested system list.
    const QList<Case> cases{
        {R"({"gpu_count": 0, "devices": [{"name": "cuda:0 NVIDIA"}]})", 0},
        {R"({"cuda_count": 2})", 2},
        {R"({"devices": [{"name": "cpu", "type": "cpu"}, {"name": "x", "type": "cuda"}, "rocm0"]})", 2},
        {R"({"devices": [{"name": "cpu"}], "system": {"devices": [{"device": "Radeon Pro"}]}})", 1},
        {R"({"gpus": ["nvidia a100"]})", 0}, // a bare text is not tested for vendor names
        {R"({"gpus": ["metal"]})", 1},
        {R"({})", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GPUComputePolicy::comfyGPUCount(object(c.stats)), c.count) << c.stats;
}

TEST_F(GPUComputePolicyTest, ComfyPolicyError)
{
    EXPECT_EQ(GPUComputePolicy::comfyPolicyError(object(R"({"gpu_count": 1})"), "http://127.0.0.1:8188"),
              std::nullopt);
    EXPECT_EQ(GPUComputePolicy::comfyPolicyError(object("{}"), "http://127.0.0.1:8188"),
              QStringLiteral("❌ ComfyUI reached at http://127.0.0.1:8188, but no GPU was detected and "
                             "“Force GPU only” is enabled.\nDisable Force GPU in Settings → Media AI or "
                             "run ComfyUI on a GPU host."));
    // Switching off force is enough to silence the error, although GPU-only keeps its default of
    // on.
    defaults.setBool(Keys::forceGPU, false);
    EXPECT_EQ(GPUComputePolicy::comfyPolicyError(object("{}"), "http://127.0.0.1:8188"), std::nullopt);
}
