/*
 * Pins down how raw model text becomes an AIChatResult, and how client errors become short user
 * texts and busy or rate-limit verdicts. No server takes part: literal strings and transport codes
 * go straight into the AIClient functions.
 */
#include "services/ai/AIChatResult.h"
#include "services/ai/AIClientError.h"

#include <gtest/gtest.h>

#include <QJsonObject>

TEST(AIClientBasics, ParseContentOfAToolCallBetweenBlanks)
{
    const QString object = R"({"name": "read_file", "arguments": {"path": "a.swift"}})";
    const AIChatResult result = AIClient::parseContent(" \n\t" + object + "\n  \n");
    // The blanks around the object are trimmed, but content keeps its JSON text even though the
    // call is also split into toolName and toolArgs.
    EXPECT_EQ(result.content, object);
    EXPECT_EQ(result.toolName, QString("read_file"));
    EXPECT_EQ(result.toolArgs, QJsonObject({{"path", "a.swift"}}));
    EXPECT_EQ(result.rawToolCallID, std::nullopt);
    EXPECT_EQ(result.connectedVia, QString());
}

TEST(AIClientBasics, ParseContentOfProse)
{
    const AIChatResult result = AIClient::parseContent("\n  Hello there.  \n");
    const AIChatResult expected{"Hello there.", std::nullopt, std::nullopt, std::nullopt, QString()};
    EXPECT_EQ(result, expected);
    // result is const, so withConnectedVia() hands back a result with the field set and leaves
    // this one as it was.
    EXPECT_EQ(result.withConnectedVia("http://x").connectedVia, "http://x");
}

TEST(AIClientBasics, FriendlyTexts)
{
    using HttpClient::TransportError;
    EXPECT_EQ(AIClient::friendly(AIClient::transportError(TransportError::TimedOut, "Timeout was reached")),
              "timed out");
    EXPECT_EQ(AIClient::friendly(AIClient::transportError(TransportError::ConnectionRefused, "refused")),
              "cannot connect to server");
    EXPECT_EQ(AIClient::friendly(AIClient::transportError(TransportError::ConnectionLost, "lost")),
              QStringLiteral("network connection lost — retry or use local tools"));
    // Here the transport's own message comes through, whereas the three codes above replace
    // theirs: "refused" turns into "cannot connect to server".
    EXPECT_EQ(AIClient::friendly(AIClient::transportError(TransportError::HostNotFound, "no such host")),
              "no such host");
    EXPECT_EQ(AIClient::friendly(AIClient::aiError("Bad Ollama URL")), "Bad Ollama URL");
}

TEST(AIClientBasics, Classifiers)
{
    struct Case {
        const char* description;
        bool busy;
        bool rateLimit;
    };
    // The wording is matched without regard to letter case ("Server Busy", "Rate_limit_exceeded").
    // The 404 row shows that being an HTTP failure is not enough for either verdict.
    const QList<Case> cases{
        {"Ollama HTTP 503: loading", true, false},
        {"Server Busy, try later", true, false},
        {"Maximum sending requests exceeded", true, false},
        {"OpenAI HTTP 429: slow down", false, true},
        {"Request too large for model", false, true},
        {"Rate_limit_exceeded", false, true},
        {"Ollama HTTP 404: not found", false, false},
    };
    for (const Case& c : cases) {
        const AIClientError error = AIClient::aiError(c.description);
        EXPECT_EQ(AIClient::isOllamaBusyError(error), c.busy) << c.description;
        EXPECT_EQ(AIClient::isRateLimitError(error), c.rateLimit) << c.description;
    }
}
