/*
 * Checks line completion from the request sent to the model through to the suggestion left on the
 * service. The fixture points the model route at a scripted server, so a test sets a reply first,
 * then the suggest() helper runs one call to its end and returns the ghost text. The service keeps
 * its last suggestion between calls, and the last test builds on that. How a reply is cut is
 * checked without the server.
 */
#include "services/codetools/TabAutocompleteService.h"

#include "support/ClosedModelRoutes.h"
#include "support/ScriptedModelServer.h"
#include "support/TestHome.h"

#include "platform/UserDefaults.h"
#include "services/ai/AIEndpoints.h"
#include "services/foundation/StudioPreferences.h"

#include <QCoroTask>

namespace {

// The fast preset's model on the local-network Ollama port, played by a scripted server.
class TabAutocompleteServiceTest : public TestHomeFixture {
protected:
    void SetUp() override
    {
        TestHomeFixture::SetUp();
        closeModelRoutes();
        // The port goes into the process-wide defaults, not the fixture's own `defaults`, and is
        // in place before the presets are installed.
        UserDefaults::standard().setInteger(QLatin1String(AIClient::EndpointKeys::lanOllamaPort), model.http().port());
        AIClient::installPresetEndpoints();
    }

    QString suggest(const QString& prefix, const std::optional<QString>& file = std::nullopt,
                    const QString& surrounding = QString())
    {
        // Blocks until the coroutine is done; reading the suggestion earlier could return the one
        // from the call before.
        QCoro::waitFor(service.suggest(prefix, file, surrounding));
        return service.ghostSuggestion();
    }

    // Members are built in this order and destroyed in reverse, so the defaults outlive the
    // preferences, and those outlive the service. All four exist before SetUp() stores the port.
    ScriptedModelServer model{QStringLiteral("127.0.0.1"), QStringLiteral("qwen3:14b")};
    UserDefaults defaults{testHome.path(QStringLiteral("completion-defaults.json"))};
    StudioPreferences prefs{defaults};
    TabAutocompleteService service{prefs};
};

TEST_F(TabAutocompleteServiceTest, OneTurnWithTheFixedMessagesGivesTheRestOfTheLine)
{
    model.replyText(QStringLiteral("let x = 42"));
    // 911 characters: 900 plus a line break, nine for the statement and another break. The prompt
    // takes the last 800, so the first 111 are cut and the statement survives whole.
    const QString context = QString(900, u'a') + QStringLiteral("\nlet y = 1\n");
    EXPECT_EQ(suggest(QStringLiteral("let x ="), QStringLiteral("/p/Sources/Main.swift"), context), QStringLiteral(" 42"));

    ASSERT_EQ(model.conversations().size(), 1);
    const auto conversations = model.conversations();
    const auto& sent = conversations.constFirst();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].value("role"), "system");
    EXPECT_EQ(sent[0].value("content"),
              "You are a code completion engine. Output only the text to append after the current line prefix.");
    EXPECT_EQ(sent[1].value("role"), "user");
    EXPECT_EQ(sent[1].value("content"), "Complete ONLY the rest of the current line. No explanation. No markdown.\n"
                                        "File: Main.swift\nContext (last lines):\n"
                                            + context.right(800)
                                            + "\nCurrent line so far: let x =\nCompletion:");

    // Without a file the prompt names it "untitled".
    model.replyText(QStringLiteral("(1)"));
    EXPECT_EQ(suggest(QStringLiteral("print")), QStringLiteral("(1)"));
    EXPECT_TRUE(model.conversations().last()[1].value("content").contains("\nFile: untitled\n"));
}

TEST_F(TabAutocompleteServiceTest, RepliesAreCutToTheirFirstLine)
{
    const struct {
        const char* reply;
        const char* prefix;
        const char* suggestion;
    } cases[] = {
        {"let x = 42", "let x =", " 42"},               // the model repeated the line
        {"LET X = 42", "let x =", "LET X = 42"},        // only an exact repeat is dropped
        {"42\nlet y = 2\n", "let x =", "42"},           // the first line only
        {"\n\n  foo()\nbar", "xx", "foo()"},            // leading line breaks are trimmed first
        {"", "xx", ""},
    };
    // Trimming comes before the repeated prefix is dropped: the spaces before `foo()` go, but the
    // one in ` 42` stays, as it leads the text only once `let x =` is gone.
    for (const auto& c : cases)
        EXPECT_EQ(TabAutocompleteService::completionFrom(QString::fromUtf8(c.reply), QString::fromUtf8(c.prefix)),
                  QString::fromUtf8(c.suggestion))
            << c.reply;
}

TEST_F(TabAutocompleteServiceTest, SwitchedOffOrTooShortAsksNothingAndAnErrorClears)
{
    model.replyText(QStringLiteral("earlier"));
    EXPECT_EQ(suggest(QStringLiteral("ab")), QStringLiteral("earlier"));

    prefs.setTabEnabled(false);
    EXPECT_EQ(suggest(QStringLiteral("let x =")), QStringLiteral("earlier"));
    prefs.setTabEnabled(true);
    // The length counts without surrounding blanks: the last prefix has five characters but only
    // one that matters, while "ab" above was long enough.
    for (const char* prefix : {"a", "   ", " \tx\t "})
        EXPECT_EQ(suggest(QLatin1String(prefix)), QStringLiteral("earlier")) << prefix;
    // The unchanged text alone would not show that nothing was asked, since the server could have
    // repeated its reply; the count does.
    EXPECT_EQ(model.conversations().size(), 1);

    model.http().setReply("POST", "/api/chat", FakeHttpServer::json("{\"error\":\"down\"}", 500));
    EXPECT_EQ(suggest(QStringLiteral("let x =")), QString());
}

} // namespace
