#include "support/CloudServersFixture.h"

#include "services/account/DuziveServerStore.h"
#include "services/account/StudioAccountStore.h"
#include "views/onboarding/AccountGateView.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

const QString kLogin = QStringLiteral("/api/auth/desktop-login");
const QString kSignUp = QStringLiteral("/api/auth/desktop-signup");

class AccountGateViewTest : public CloudServersFixture {
protected:
    void SetUp() override
    {
        CloudServersFixture::SetUp();
        DuziveServerBases::cloud.set(closedBase);
        servers = std::make_unique<DuziveServerStore>();
        account = std::make_unique<StudioAccountStore>(*servers);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !account->isRestoring(); }, 10000));
        view = std::make_unique<AccountGateView>(*account);
        view->resize(800, 600);
        view->show();
    }

    void fill(const QString& email, const QString& password, const QString& name = QString())
    {
        view->emailField()->setText(email);
        view->passwordField()->setText(password);
        view->nameField()->setText(name);
    }
    void submitAndWait()
    {
        view->submitButton()->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !view->isBusy(); }, 10000));
    }

    std::unique_ptr<DuziveServerStore> servers;
    std::unique_ptr<StudioAccountStore> account;
    std::unique_ptr<AccountGateView> view;
};

TEST_F(AccountGateViewTest, TheButtonCountsCharactersAsTheUserSeesThem)
{
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    const struct {
        const char* name;
        QString email;
        QString password;
        bool enabled;
    } cases[] = {
        {"7 characters", "a@b.c", "1234567", false},
        {"8 characters", "a@b.c", "12345678", true},
        {"8 with spaces", "a@b.c", " 12 34  ", true},
        {"7 emoji of many code units", "a@b.c", family.repeated(7), false},
        {"8 letters with combining accents", "a@b.c", QStringLiteral("e\u0301").repeated(8), true},
        {"no e-mail", "", "12345678", false},
        {"an e-mail of spaces counts as typed", "   ", "12345678", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fill(c.email, c.password);
        EXPECT_EQ(view->submitButton()->isEnabled(), c.enabled);
    }
}

TEST_F(AccountGateViewTest, SwitchingModesShowsTheNameAndKeepsWhatWasTyped)
{
    EXPECT_TRUE(view->nameField()->isHidden());
    EXPECT_EQ(view->submitButton()->text(), "Sign In");
    view->signUpModeButton()->click();
    EXPECT_EQ(view->mode(), AccountGateView::Mode::signUp);
    EXPECT_TRUE(view->nameField()->isVisible());
    EXPECT_LT(view->nameField()->y(), view->emailField()->y());
    EXPECT_EQ(view->submitButton()->text(), "Create Free Account");
    view->nameField()->setText("Ann");

    view->signInModeButton()->click();
    EXPECT_TRUE(view->nameField()->isHidden());
    EXPECT_EQ(view->submitButton()->text(), "Sign In");
    view->setMode(AccountGateView::Mode::signUp);
    EXPECT_TRUE(view->signUpModeButton()->isChecked());
    EXPECT_EQ(view->nameField()->text(), "Ann");
    EXPECT_EQ(view->passwordField()->echoMode(), QLineEdit::Password);
}

TEST_F(AccountGateViewTest, SignInSendsTheTrimmedEmailAndShowsTheStoresError)
{
    FakeHttpServer::Reply slow = reply(401, {{"error", "Wrong password"}});
    slow.delay = std::chrono::milliseconds(300);
    lan.setReply("POST", kLogin, slow);
    fill(" \tme@example.com\t ", "  pass word  ");
    view->submitButton()->click();
    EXPECT_TRUE(view->isBusy());
    EXPECT_EQ(view->submitButton()->text(), "Please wait\u2026");
    EXPECT_FALSE(view->submitButton()->isEnabled());
    EXPECT_TRUE(view->emailField()->isEnabled()); // the form stays usable meanwhile
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->isBusy(); }, 10000));

    ASSERT_EQ(lan.requests().size(), 1);
    EXPECT_EQ(bodyOf(lan.requests().first()),
              QJsonObject({{"email", "me@example.com"}, {"password", "  pass word  "}}));
    EXPECT_EQ(view->errorMessage(), StudioAccountStore::networkErrorText); // the cloud base was the last to answer
    EXPECT_TRUE(view->errorLabel()->isVisible());
    EXPECT_EQ(view->errorLabel()->text(), view->errorMessage());
    EXPECT_EQ(view->submitButton()->text(), "Sign In");
    EXPECT_TRUE(view->submitButton()->isEnabled());

    // The message stays while the user edits, until the next submit.
    view->signUpModeButton()->click();
    view->emailField()->setText("\nother@example.com");
    EXPECT_EQ(view->errorMessage(), StudioAccountStore::networkErrorText);
    lan.setReply("POST", kSignUp, reply(200, {{"error", ""}}));
    submitAndWait();
    EXPECT_EQ(view->errorMessage(), "");
    EXPECT_TRUE(view->errorLabel()->isHidden());
    const auto signUps = lan.requests("POST", kSignUp);
    ASSERT_EQ(signUps.size(), 1);
    EXPECT_EQ(bodyOf(signUps.first()), QJsonObject({{"email", "\nother@example.com"}, {"password", "  pass word  "},
                                                     {"name", ""}}));
}

TEST_F(AccountGateViewTest, ASuccessfulSignUpSignsInWithoutAMessage)
{
    lan.setReply("POST", kSignUp, reply(200, {{"ok", true}, {"token", "tok"}}));
    view->setMode(AccountGateView::Mode::signUp);
    fill("new@example.com", "12345678", "  Ann ");
    submitAndWait();
    EXPECT_EQ(account->userToken(), "tok");
    EXPECT_EQ(view->errorMessage(), "");
    EXPECT_EQ(bodyOf(lan.requests().first()).value("name"), "  Ann ");
}

} // namespace
