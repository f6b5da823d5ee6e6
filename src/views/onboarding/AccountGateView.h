#pragma once

#include <QCoroTask>
#include <QString>
#include <QWidget>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class StudioAccountStore;

// The whole-window sign-in form shown instead of the workspace while an account is
// required and nobody is signed in. It signs in or signs up through the account store
// and shows the one error text the store returns; on success it does nothing itself:
// the store's new token tells whoever shows the gate to replace it.
class AccountGateView : public QWidget {
    Q_OBJECT

public:
    enum class Mode { signIn, signUp };

    explicit AccountGateView(StudioAccountStore& account, QWidget* parent = nullptr);
    // Over StudioAccountStore::shared().
    explicit AccountGateView(QWidget* parent = nullptr);

    Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    bool isBusy() const { return m_busy; }
    QString errorMessage() const { return m_errorMessage; }

    // The button's rule: not busy, an e-mail as typed (untrimmed) that is not empty, and
    // a password of at least 8 characters as the user sees them.
    static bool canSubmit(bool busy, const QString& email, const QString& password);

    QPushButton* signInModeButton() const { return m_signInMode; }
    QPushButton* signUpModeButton() const { return m_signUpMode; }
    QLineEdit* nameField() const { return m_name; }
    QLineEdit* emailField() const { return m_email; }
    QLineEdit* passwordField() const { return m_password; }
    QLabel* errorLabel() const { return m_error; }
    QPushButton* submitButton() const { return m_submit; }

Q_SIGNALS:
    void modeChanged(AccountGateView::Mode mode);
    void busyChanged(bool busy);

private:
    QCoro::Task<> submit();
    void setBusy(bool busy);
    void setErrorMessage(const QString& message);
    void refresh();

    StudioAccountStore& m_account;
    Mode m_mode = Mode::signIn;
    bool m_busy = false;
    QString m_errorMessage;

    QButtonGroup* m_modeGroup = nullptr;
    QPushButton* m_signInMode = nullptr;
    QPushButton* m_signUpMode = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_email = nullptr;
    QLineEdit* m_password = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_submit = nullptr;
};
