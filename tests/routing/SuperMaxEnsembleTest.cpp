/*
 * Checks when a remote model is asked what a build still lacks, what it is sent and which answers
 * count. A test sets the reply of the fake OpenAI-compatible server, runs one review to its end
 * and then reads the requests the server recorded. An empty result alone does not tell whether a
 * request was made, so the tests also look at that record.
 */
#include "RoutingServers.h"

#include "services/routing/SuperMaxEnsemble.h"

#include <QCoroTask>
#include <QJsonArray>

namespace {

class SuperMaxEnsembleTest : public RoutingServersFixture {
protected:
    // Meets every condition for a review: smart routing is on and there is a remote address with a
    // key. Tests switch off one condition at a time from here.
    ModelProfile reviewedProfile() const
    {
        ModelProfile profile = profileOf("Reviewed", AIProviderKind::ollama, "llama3");
        profile.smartRoute = true;
        profile.fallbackURL = openAI.baseUrl() + "/v1";
        profile.fallbackApiKey = QStringLiteral("sk-review");
        return profile;
    }

    // Blocks until the coroutine is done, running an event loop meanwhile. The task text is read
    // at each call, so a test can change it between reviews.
    std::optional<QString> review(const ModelProfile& profile, int step)
    {
        return QCoro::waitFor(
            SuperMaxEnsemble::reviewCompletenessTask(registry.get(), profile, task, "wrote main.swift", step));
    }

    QList<FakeHttpServer::RecordedRequest> turns() const { return openAI.requests("POST", "/v1/chat/completions"); }

    QString task = QStringLiteral("build a timer app");
};

} // namespace

TEST_F(SuperMaxEnsembleTest, ReviewsOnlyAtTheFirstAndEveryTenthStep)
{
    openAI.setReply("POST", "/v1/chat/completions",
                    FakeModelProviders::openAIText("  - no tests yet\n- no comments on functions  "));
    const ModelProfile profile = reviewedProfile();
    // The server already has a usable answer, so the step number alone must hold the review back.
    for (int step : {2, 9, 11}) {
        SCOPED_TRACE(step);
        EXPECT_EQ(review(profile, step), std::nullopt);
    }
    // Must come before step 10, because the record keeps growing.
    EXPECT_TRUE(turns().isEmpty());

    EXPECT_EQ(review(profile, 10), QStringLiteral("- no tests yet\n- no comments on functions"));
    ASSERT_EQ(turns().size(), 1);
    const QJsonArray messages = FakeModelProviders::bodyOf(turns().first()).value("messages").toArray();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0].toObject().value("content").toString(), SuperMaxEnsemble::reviewerPrompt);
    EXPECT_EQ(messages[1].toObject().value("content").toString(),
              "USER TASK: build a timer app\nSTEP: 10\nLAST ACTION: wrote main.swift\n"
              "What is still missing for a complete shippable build?");
    EXPECT_EQ(turns().first().header("Authorization"), "Bearer sk-review");
}

TEST_F(SuperMaxEnsembleTest, NoReviewWithoutARemoteHalfOrAUsefulAnswer)
{
    // Inside this test the name local means the profile and hides the fixture's server.
    ModelProfile local = reviewedProfile();
    local.smartRoute = false;
    EXPECT_EQ(review(local, 1), std::nullopt);
    local.smartRoute = true;
    local.fallbackURL.clear();
    EXPECT_EQ(review(local, 1), std::nullopt);
    EXPECT_TRUE(turns().isEmpty());

    // Exactly 20 characters after trimming is too short.
    openAI.setReply("POST", "/v1/chat/completions", FakeModelProviders::openAIText("   12345678901234567890\n"));
    EXPECT_EQ(review(reviewedProfile(), 1), std::nullopt);
    openAI.setReply("POST", "/v1/chat/completions", FakeModelProviders::errorReply(500, "boom"));
    // Step 20 is a review step, so the missing result comes from the server error.
    EXPECT_EQ(review(reviewedProfile(), 20), std::nullopt);

    // Long texts are cut before they are sent.
    task = QString(2500, QLatin1Char('t'));
    openAI.setReply("POST", "/v1/chat/completions", FakeModelProviders::openAIText(QString(30, QLatin1Char('x'))));
    EXPECT_EQ(review(reviewedProfile(), 30), QString(30, QLatin1Char('x')));
    // Earlier reviews in this test also reached the server, so the newest request is the one to
    // read.
    const QJsonArray sentMessages = FakeModelProviders::bodyOf(turns().last()).value("messages").toArray();
    const QString sent = sentMessages[1].toObject().value("content").toString();
    // Of the 2500 letters 2000 remain, and the step line follows directly after them.
    EXPECT_TRUE(sent.startsWith("USER TASK: " + QString(2000, QLatin1Char('t')) + "\nSTEP: 30"));
}
