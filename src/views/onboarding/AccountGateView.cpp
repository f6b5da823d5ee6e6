/*
 * Shows the sign-in and sign-up form and runs the chosen request against the account store. Mode,
 * busy flag and error message are the view's state; their setters and edits to email or password
 * lead to refresh(), which derives labels, visibility and the button's state from them. A click or
 * Return in the password field goes through the submit button to submit(), which marks the view
 * busy, awaits the store and shows the error, if any.
 */
#include "views/onboarding/AccountGateView.h"

#include "platform/Text.h"
#include "services/account/StudioAccountStore.h"
#include "theme/StudioFonts.h"
#include "theme/StudioStyle.h"
#include "theme/StudioTheme.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Shared by subtitle, mode row and fields, so that the parts of the form line up.
constexpr int kFormWidth = 360;
constexpr qsizetype kMinimumPasswordLength = 8;

QLineEdit* makeField(const QString& placeholder, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setPlaceholderText(placeholder);
    field->setAccessibleName(placeholder);
    // A copy is changed and set back, because the widget's own palette can only be read.
    QPalette palette = field->palette();
    palette.setColor(QPalette::PlaceholderText, StudioTheme::muted());
    field->setPalette(palette);
    return field;
}

// A layout on `owner` without margins of its own.
template <typename Layout>
Layout* tightLayout(QWidget* owner, int spacing)
{
    auto* layout = new Layout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QPushButton* makeSegment(const QString& title, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    button->setCheckable(true);
    // The chosen mode reads as selected in any style, as a segmented control does.
    button->setStyleSheet(QStringLiteral("QPushButton { padding: 4px 14px; }"
                                         "QPushButton:checked { background: %1; color: white; border-radius: 4px; }")
                              .arg(StudioTheme::accent().name()));
    return button;
}

} // namespace

// Uses the shared account store. The other constructor takes any store and keeps a reference, so
// that store has to outlive the view.
AccountGateView::AccountGateView(QWidget* parent)
    : AccountGateView(StudioAccountStore::shared(), parent)
{
}

AccountGateView::AccountGateView(StudioAccountStore& account, QWidget* parent)
    : QWidget(parent)
    , m_account(account)
{
    StudioStyle::setPage(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 40, 40, 40);
    layout->setSpacing(20);
    layout->addStretch(1);

    auto* title = new QLabel(QStringLiteral("DUZIVE"), this);
    QFont titleFont = StudioFonts::system(26, QFont::Bold);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title, 0, Qt::AlignHCenter);

    auto* subtitle = new QLabel(QStringLiteral("Sign in to your account \u2014 each user gets a private workspace."), this);
    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setWordWrap(true);
    // A wrapped label needs its width fixed before the layout asks for its height.
    subtitle->setFixedWidth(kFormWidth);
    // Measured once wrapping and width are set, so the minimum covers all wrapped lines and a low
    // window cannot squeeze them.
    subtitle->setMinimumHeight(subtitle->heightForWidth(kFormWidth));
    StudioStyle::setForeground(subtitle, StudioTheme::muted());
    layout->addWidget(subtitle, 0, Qt::AlignHCenter);

    auto* modeRow = new QWidget(this);
    modeRow->setAccessibleName(QStringLiteral("Mode"));
    modeRow->setMaximumWidth(kFormWidth);
    auto* modeLayout = tightLayout<QHBoxLayout>(modeRow, 0);
    m_signInMode = makeSegment(QStringLiteral("Sign In"), modeRow);
    m_signUpMode = makeSegment(QStringLiteral("Sign Up"), modeRow);
    m_modeGroup = new QButtonGroup(this);
    // Exclusive, so checking one segment unchecks the other, and a click on the chosen one cannot
    // leave both off.
    m_modeGroup->setExclusive(true);
    m_modeGroup->addButton(m_signInMode);
    m_modeGroup->addButton(m_signUpMode);
    m_signInMode->setChecked(true);
    modeLayout->addWidget(m_signInMode);
    modeLayout->addWidget(m_signUpMode);
    layout->addWidget(modeRow, 0, Qt::AlignHCenter);
    // Listens to clicked, not toggled: setMode() checks the segment itself, and setChecked() emits
    // no clicked, so the handler is not entered again from there.
    connect(m_signInMode, &QPushButton::clicked, this, [this] { setMode(Mode::signIn); });
    connect(m_signUpMode, &QPushButton::clicked, this, [this] { setMode(Mode::signUp); });

    auto* fields = new QWidget(this);
    fields->setFixedWidth(kFormWidth);
    auto* fieldLayout = tightLayout<QVBoxLayout>(fields, 8);
    m_name = makeField(QStringLiteral("Name"), fields);
    m_email = makeField(QStringLiteral("Email"), fields);
    m_password = makeField(QStringLiteral("Password (8+ characters)"), fields);
    m_password->setEchoMode(QLineEdit::Password);
    fieldLayout->addWidget(m_name);
    fieldLayout->addWidget(m_email);
    fieldLayout->addWidget(m_password);
    layout->addWidget(fields, 0, Qt::AlignHCenter);

    m_error = new QLabel(this);
    m_error->setFont(StudioFonts::caption());
    m_error->setWordWrap(true);
    m_error->setAlignment(Qt::AlignCenter);
    StudioStyle::setForeground(m_error, QColor(Qt::red));
    layout->addWidget(m_error, 0, Qt::AlignHCenter);

    m_submit = new QPushButton(this);
    m_submit->setDefault(true);
    layout->addWidget(m_submit, 0, Qt::AlignHCenter);
    connect(m_submit, &QPushButton::clicked, this, [this] {
        if (canSubmit(m_busy, m_email->text(), m_password->text()))
            submit();
    });
    // Return takes the button's path instead of calling submit() directly. click() does nothing on
    // a disabled button, so Return with a 7-character password or during a request has no effect.
    connect(m_password, &QLineEdit::returnPressed, m_submit, &QPushButton::click);

    auto* caption = new QLabel(QStringLiteral("No account yet? Register free of charge at https://duzive.app"), this);
    caption->setFont(StudioFonts::caption());
    caption->setAlignment(Qt::AlignCenter);
    StudioStyle::setForeground(caption, StudioTheme::muted());
    layout->addWidget(caption, 0, Qt::AlignHCenter);
    layout->addStretch(1);

    connect(m_email, &QLineEdit::textChanged, this, &AccountGateView::refresh);
    connect(m_password, &QLineEdit::textChanged, this, &AccountGateView::refresh);
    // Comes last because refresh() writes to the name field, error label and button, and the
    // button has no text until then.
    refresh();
}

// Used both to enable the button and to check again at the click. The email only has to be
// non-empty; a password of 7 characters as counted by Text::length fails and one of 8 passes.
bool AccountGateView::canSubmit(bool busy, const QString& email, const QString& password)
{
    return !busy && !email.isEmpty() && Text::length(password) >= kMinimumPasswordLength;
}

void AccountGateView::setMode(Mode mode)
{
    (mode == Mode::signIn ? m_signInMode : m_signUpMode)->setChecked(true);
    if (m_mode == mode)
        return;
    // The new state is stored and drawn before the signal goes out, so a listener that reads the
    // view finds it up to date. setBusy() keeps the same order.
    m_mode = mode;
    refresh();
    Q_EMIT modeChanged(mode);
}

void AccountGateView::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    refresh();
    Q_EMIT busyChanged(busy);
}

// An empty message hides the error label.
void AccountGateView::setErrorMessage(const QString& message)
{
    m_errorMessage = message;
    refresh();
}

// The one place that turns state into widgets. It sets no text in the input fields, so the
// textChanged signals that call it cannot start a loop. While busy, the waiting text takes
// precedence over the label of either mode.
void AccountGateView::refresh()
{
    // Hidden, not cleared: switching back to sign-up keeps what was typed.
    m_name->setVisible(m_mode == Mode::signUp);
    m_error->setText(m_errorMessage);
    m_error->setVisible(!m_errorMessage.isEmpty());
    if (m_busy)
        m_submit->setText(QStringLiteral("Please wait\u2026"));
    else
        m_submit->setText(m_mode == Mode::signUp ? QStringLiteral("Create Free Account") : QStringLiteral("Sign In"));
    m_submit->setEnabled(canSubmit(m_busy, m_email->text(), m_password->text()));
}

QCoro::Task<> AccountGateView::submit()
{
    // Turns null if the view is destroyed while the request runs. After the co_await no member may
    // be touched before this is checked.
    const QPointer<AccountGateView> self(this);
    // Runs before the first suspension, so the button is already disabled when control returns to
    // the event loop and a second Return cannot start another request.
    setBusy(true);
    setErrorMessage(QString());
    // Line breaks stay: only what a user types around an address by accident goes.
    const QString email = Text::trimmed(m_email->text(), Text::CharacterSet::SpacesAndTabs);
    // Taken as typed, spaces included. Like the email it is a copy, so typing during the wait does
    // not alter the request.
    const QString password = m_password->text();
    // Only the chosen branch runs, and the mode is read before the wait: switching segments during
    // a request does not change which call is made.
    const std::optional<QString> error = m_mode == Mode::signUp
        ? co_await m_account.signUp(email, password, m_name->text())
        : co_await m_account.login(email, password);
    if (!self)
        co_return;
    // Set before the busy flag falls, so listeners of busyChanged(false) already find the message
    // in place. Without an error the label stays hidden, as the old message was cleared at the
    // start.
    if (error)
        setErrorMessage(*error);
    setBusy(false);
}
