#include "services/ai/LocalOllamaStore.h"
#include "services/understanding/LocalIntentRouter.h"
#include "services/understanding/MasterTaskIntent.h"
#include "support/FakeSelfLearnSink.h"
#include "support/ScopedService.h"
#include "support/TestHome.h"

#include <QDir>
#include <atomic>
#include <thread>

namespace {

using Tag = MasterTaskIntent::KindTag;

const char* tagName(Tag tag)
{
    switch (tag) {
    case Tag::directScaffold:
        return "directScaffold";
    case Tag::imageCreate:
        return "imageCreate";
    case Tag::codeEdit:
        return "codeEdit";
    case Tag::creativeWriting:
        return "creativeWriting";
    case Tag::question:
        return "question";
    case Tag::genericAction:
        break;
    }
    return "genericAction";
}

class MasterTaskIntentTest : public TestHomeFixture {
protected:
    void SetUp() override
    {
        LocalOllamaStore::Settings::aiDirectBuild.set(false);
        // The chat's learned patterns say one prompt wants a conversation only.
        learnt->conversationOnly = {
            QStringLiteral("rust borrow checker tips for lifetimes, traits and generic bounds in big code")};
    }

    std::shared_ptr<FakeSelfLearnSink> learnt = std::make_shared<FakeSelfLearnSink>();
    ScopedService<SelfLearnSink> registeredLearnt{learnt};
};

TEST_F(MasterTaskIntentTest, FirstMatchChainWithStatusAndAnnouncement)
{
    // A folder made from the voice-recorder template is an open scaffold project.
    const QString voiceProject = testHome.path(QStringLiteral("Projects/MyVoiceRecorder"));
    ASSERT_TRUE(QDir().mkpath(voiceProject));

    const char* const answering = "Answering…";
    const char* const running = "Running task…";
    const char* const editing = "✏️ **Editing project files…**\n\nEditing source files directly — not generating images.";
    const char* const imaging = "🎨 **Generating image…**\n\nUsing SD WebUI — not scaffolding code.";
    struct Case {
        const char* prompt;
        std::optional<QString> root;
        Tag tag;
        const char* label;
        const char* status;
        const char* announcement;
    };
    const Case cases[] = {
        // empty, casual or a readiness question
        {"", std::nullopt, Tag::question, "", answering, answering},
        {"hey, how is the calculator project going", std::nullopt, Tag::question, "", answering, answering},
        {"is it ready?", std::nullopt, Tag::question, "", answering, answering},
        // the learned patterns want a conversation; without them a long statement is an action
        {"rust borrow checker tips for lifetimes, traits and generic bounds in big code", std::nullopt, Tag::question, "", answering, answering},
        {"rust borrow checker tricks for lifetimes, traits and generic bounds in big code", std::nullopt, Tag::genericAction, "", running, running},
        // an incremental edit comes before a direct scaffold
        {"add a dark mode to the same project", std::nullopt, Tag::codeEdit, "", "Editing project files…", editing},
        // run, browser repair, open in Xcode
        {"run it", std::nullopt, Tag::genericAction, "", running, running},
        {"open it in xcode", std::nullopt, Tag::genericAction, "", running, running},
        // open only
        {"open the notes project", std::nullopt, Tag::genericAction, "", running, running},
        // direct scaffolds
        {"build a web browser", std::nullopt, Tag::directScaffold, "Professional Web Browser",
         "Building Professional Web Browser in Xcode…",
         "🔨 **Building Professional Web Browser in Xcode…**\n\nScaffolding Swift project, building with xcodebuild, "
         "then opening Xcode — not image generation."},
        // a feature for the open scaffold project
        {"i need a waveform too", voiceProject, Tag::codeEdit, "", "Editing project files…", editing},
        // pictures, by the coarse classifier and by the image test
        {"make a 2 mb wallpaper", std::nullopt, Tag::imageCreate, "", "Generating image…", imaging},
        {"draw me a sunset over the sea", std::nullopt, Tag::imageCreate, "", "Generating image…", imaging},
        // a research-first build
        {"create a chat program", std::nullopt, Tag::genericAction, "", running, running},
        {"write a poem about rain", std::nullopt, Tag::creativeWriting, "", "Writing…", "Writing…"},
        // questions, unless the question asks for an action
        {"explain recursion", std::nullopt, Tag::question, "", answering, answering},
        {"can you deploy the server?", std::nullopt, Tag::genericAction, "", running, running},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prompt);
        const MasterTaskIntent intent = MasterTaskIntent::resolve(QString::fromUtf8(c.prompt), c.root);
        EXPECT_STREQ(tagName(intent.kind.tag), tagName(c.tag));
        EXPECT_EQ(intent.kind.label.toStdString(), c.label);
        EXPECT_EQ(intent.userFacingStatus().toStdString(), c.status);
        EXPECT_EQ(intent.chatAnnouncement().toStdString(), c.announcement);
    }
}

TEST_F(MasterTaskIntentTest, PromptIsTrimmedAndLowerCased)
{
    const MasterTaskIntent blank = MasterTaskIntent::resolve(QStringLiteral(" \n\t "), std::nullopt);
    EXPECT_TRUE(blank.prompt.isEmpty());
    EXPECT_TRUE(blank.lower.isEmpty());
    EXPECT_EQ(blank.kind.tag, Tag::question);

    const MasterTaskIntent padded = MasterTaskIntent::resolve(QStringLiteral("\n  Explain Recursion  \n"), std::nullopt);
    EXPECT_EQ(padded.prompt, QStringLiteral("Explain Recursion"));
    EXPECT_EQ(padded.lower, QStringLiteral("explain recursion"));
}

TEST_F(MasterTaskIntentTest, SkipHyperArmy)
{
    struct Case {
        const char* prompt;
        bool skip;
    };
    const Case cases[] = {
        {"run it", true},                          // a plain run
        {"is it ready?", true},                    // a readiness question
        {"build a web browser", true},             // a direct scaffold
        {"write a poem about rain", true},         // not a generic action
        {"create a chat program", false},          // research first
        // a generic action falls through to the keyword test
        {"rust borrow checker tricks for lifetimes, traits and generic bounds in big code", false},
        {"open it in xcode", true},                // ... which knows Xcode opens
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prompt);
        const MasterTaskIntent intent = MasterTaskIntent::resolve(QString::fromUtf8(c.prompt), std::nullopt);
        EXPECT_EQ(intent.skipHyperArmy(), c.skip);
    }
}

TEST_F(MasterTaskIntentTest, OpenOnlyGuardSkipsTheTestAtItsBound)
{
    MasterTaskIntentGuard::setDepth(12);
    // The guarded test is skipped, the unguarded one still keeps the voice recorder out
    // of the scaffolds, and a request that is no scaffold goes on down the chain.
    const MasterTaskIntent voice = MasterTaskIntent::resolve(QStringLiteral("open the voice recorder pro project"), {});
    EXPECT_NE(voice.kind.tag, Tag::directScaffold);
    EXPECT_EQ(MasterTaskIntent::resolve(QStringLiteral("build a web browser"), {}).kind.tag, Tag::directScaffold);
    EXPECT_EQ(MasterTaskIntentGuard::depth(), 12);
    MasterTaskIntentGuard::setDepth(11);
    EXPECT_EQ(MasterTaskIntent::resolve(QStringLiteral("open the notes project"), {}).kind.tag, Tag::genericAction);
    EXPECT_EQ(MasterTaskIntentGuard::depth(), 11);
    MasterTaskIntentGuard::setDepth(0);
}

TEST_F(MasterTaskIntentTest, OpenOnlyTestFromTwoThreadsAtOnce)
{
    std::atomic<int> wrong{0};
    std::atomic<bool> go{false};
    auto resolveMany = [&wrong, &go](const char* prompt, Tag expected) {
        while (!go.load())
            std::this_thread::yield();
        for (int i = 0; i < 50; ++i) {
            if (MasterTaskIntent::resolve(QString::fromUtf8(prompt), std::nullopt).kind.tag != expected)
                ++wrong;
        }
    };
    std::thread first(resolveMany, "open the notes project", Tag::genericAction);
    std::thread second(resolveMany, "open the calculator project", Tag::genericAction);
    go = true;
    first.join();
    second.join();
    EXPECT_EQ(wrong.load(), 0);
    // Every guarded test left the depth as it found it.
    EXPECT_EQ(MasterTaskIntentGuard::depth(), 0);
}

} // namespace
