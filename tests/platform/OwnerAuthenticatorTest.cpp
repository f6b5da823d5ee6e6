#include "platform/Dialogs.h"
#include "platform/OwnerAuthenticator.h"
#include "support/TestHome.h"
#include "tools/LocalSshAccount.h"

#include <QCoroTask>
#include <QThread>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Answers the password question with a typed text, or cancels it; records what was asked
// and on which thread the dialog was shown.
class PasswordDialogs final : public DialogsImpl {
public:
    std::optional<QString> typed;
    QList<DialogRequest> asked;
    QThread* shownOn = nullptr;

    std::function<void()> show(const DialogRequest& request, Completion done) override
    {
        asked.append(request);
        shownOn = QThread::currentThread();
        done(typed ? DialogAnswer{true, {*typed}, false} : DialogAnswer::negative());
        return {};
    }
};

// The login password checked through PAM ("login"), against a real local account.
class OwnerAuthenticatorTest : public TestHomeFixture {
protected:
    void SetUp() override
    {
        if (::getuid() != 0)
            GTEST_SKIP() << "a local account with a password needs root";
#if defined(__SANITIZE_ADDRESS__)
        // PAM loads pam_unix at run time, which calls through a null pointer in an
        // AddressSanitizer process; the plain build runs this test.
        GTEST_SKIP() << "pam_unix cannot run under AddressSanitizer";
#endif
        Dialogs::install(dialogs);
    }
    void TearDown() override { Dialogs::install(previous); }

    std::shared_ptr<DialogsImpl> previous = Dialogs::installed();
    std::shared_ptr<PasswordDialogs> dialogs = std::make_shared<PasswordDialogs>();
};

TEST_F(OwnerAuthenticatorTest, OnlyTheAccountsOwnPasswordPasses)
{
    const LocalSshAccount account(testHome.path(QStringLiteral("owner-home")));
    ASSERT_TRUE(account.ok());
    PamOwnerAuthenticator authenticator(account.name(), QStringLiteral("login"));
    QObject context;
    struct Case {
        const char* name;
        std::optional<QString> typed;
        bool proved;
    };
    const Case cases[] = {
        {"its password", account.password(), true},
        {"another password", QStringLiteral("not it"), false},
        {"nothing typed", QString(), false},
        {"cancelled", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs->typed = c.typed;
        EXPECT_EQ(QCoro::waitFor(authenticator.authenticate(&context)), c.proved);
    }
    // Every check asked again, on the main thread, in a password field.
    ASSERT_EQ(dialogs->asked.size(), 4);
    EXPECT_EQ(dialogs->shownOn, QThread::currentThread());
    EXPECT_EQ(dialogs->asked.first().kind, DialogRequest::Kind::textInput);
    EXPECT_EQ(dialogs->asked.first().title, QStringLiteral("Reveal vault credential"));
    EXPECT_TRUE(dialogs->asked.first().secret);

    EXPECT_FALSE(PamOwnerAuthenticator::checkPassword(QStringLiteral("login"), QStringLiteral("duzive-no-such-user"),
                                                      account.password()));
}

TEST(OwnerAuthenticator, TheDefaultChecksTheAccountThisProcessRunsAs)
{
    EXPECT_FALSE(PamOwnerAuthenticator::currentUser().isEmpty());
    EXPECT_NE(dynamic_cast<PamOwnerAuthenticator*>(OwnerAuthenticator::shared().get()), nullptr);
}

} // namespace
