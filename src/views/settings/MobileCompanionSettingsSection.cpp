/*
 * Shows the pairing code of the manager it is given with a running countdown, a registration
 * message and the switch that lets a phone wake the desktop application. The section stores no
 * pairing state of its own: the buttons call the manager, whose change signals lead back to
 * refresh(), which copies code, expiry and message into the labels. A one-second tick drives the
 * same method, but lives only between the show and hide events. The switch works apart from all
 * this, tied both ways to its setting.
 */
#include "views/settings/MobileCompanionSettingsSection.h"

#include "platform/Clock.h"
#include "services/cloud/DesktopWakeMonitor.h"
#include "services/cloud/PairingCodeManager.h"
#include "services/foundation/PlatformWords.h"
#include "theme/StudioFonts.h"
#include "theme/StudioStyle.h"
#include "views/settings/SettingsText.h"
#include "views/settings/SettingsToggleRow.h"
#include "views/settings/TintedPanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

MobileCompanionSettingsSection::MobileCompanionSettingsSection(PairingCodeManager& pairing, QWidget* parent)
    : QWidget(parent)
    , m_pairing(pairing)
{
    QVBoxLayout* column = SettingsText::pageColumn(this, 14);
    column->addWidget(SettingsText::secondary(
        QStringLiteral("Pair once, then DUZIVEMobile reconnects automatically. Use this 6-digit code only for a new "
                       "phone or when you tap Change Pairing on the phone."),
        this));

    auto* panel = new TintedPanel(0.06, 10, this);
    auto* panelRow = new QHBoxLayout(panel);
    panelRow->setContentsMargins(12, 12, 12, 12);
    panelRow->setSpacing(16);
    m_code = new QLabel(panel);
    m_code->setObjectName(QStringLiteral("PairingCode"));
    QFont codeFont = StudioFonts::monospaced(36, QFont::Bold);
    codeFont.setLetterSpacing(QFont::AbsoluteSpacing, 6);
    m_code->setFont(codeFont);
    m_code->setTextInteractionFlags(Qt::TextSelectableByMouse);
    panelRow->addWidget(m_code, 0, Qt::AlignVCenter);
    auto* side = new QVBoxLayout;
    side->setSpacing(4);
    QLabel* note = SettingsText::body(
        QStringLiteral("For new pairing only — already paired phones do not need this again."), panel);
    note->setFont(StudioFonts::subheadline());
    side->addWidget(note);
    m_expiry = SettingsText::caption(QString(), panel);
    m_expiry->setObjectName(QStringLiteral("PairingExpiry"));
    side->addWidget(m_expiry);
    panelRow->addLayout(side, 1);
    column->addWidget(panel);

    auto* buttons = new QHBoxLayout;
    auto* fresh = new QPushButton(QStringLiteral("New code"), this);
    connect(fresh, &QPushButton::clicked, &m_pairing, &PairingCodeManager::regenerate);
    auto* registerNow = new QPushButton(QStringLiteral("Register now"), this);
    // The returned value is dropped; what the page shows of the outcome is lastRegisterMessage(),
    // picked up through its change signal.
    connect(registerNow, &QPushButton::clicked, &m_pairing, [this] { (void)m_pairing.registerWithServer(); });
    buttons->addWidget(fresh);
    buttons->addWidget(registerNow);
    buttons->addStretch(1);
    column->addLayout(buttons);

    m_registerMessage = SettingsText::caption(QString(), this);
    m_registerMessage->setObjectName(QStringLiteral("PairingRegisterMessage"));
    column->addWidget(m_registerMessage);
    column->addWidget(StudioStyle::dividerLine(this));
    // Installing a login agent and polling for wakes are the user's choice, never a
    // side effect of opening the application.
    m_wake = new SettingsToggleRow(
        QStringLiteral("Let the phone wake DUZIVE"),
        QStringLiteral("Polls your server for wake requests and installs a small login agent that starts DUZIVE "
                       "when the phone asks while it is closed. Off removes the agent."),
        this);
    m_wake->setObjectName(QStringLiteral("WakeFromPhone"));
    // Set before toggled is connected, so showing the stored state does not write it.
    m_wake->setChecked(DesktopWakeMonitor::wakeFromPhoneSetting.value());
    connect(m_wake, &SettingsToggleRow::toggled, this,
            [](bool on) { DesktopWakeMonitor::wakeFromPhoneSetting.set(on); });
    // Changes made elsewhere move the switch too; the watch is tied to this section, which owns
    // m_wake.
    DesktopWakeMonitor::wakeFromPhoneSetting.watch(this, [this](bool on) { m_wake->setChecked(on); });
    column->addWidget(m_wake);
    column->addWidget(StudioStyle::dividerLine(this));
    column->addWidget(SettingsText::caption(
        QStringLiteral("Remote tasks from your phone arrive via sync and run in Agent chat ")
            + PlatformWords::onThisMachine() + QLatin1Char('.'),
        this));

    connect(&m_pairing, &PairingCodeManager::codeChanged, this, &MobileCompanionSettingsSection::refresh);
    connect(&m_pairing, &PairingCodeManager::lastRegisterMessageChanged, this, &MobileCompanionSettingsSection::refresh);
    refresh();
}

QString MobileCompanionSettingsSection::expiryLabel(const QDateTime& expiresAt, const QDateTime& now)
{
    // An invalid or past expiry counts as 0 seconds rather than a negative time. Milliseconds are
    // cut to whole seconds: 125900 ms gives 125 and reads "Expires 2m 5s". There is no hour part,
    // so 3700 seconds read "Expires 61m 40s".
    const qint64 seconds = expiresAt.isValid() ? qMax<qint64>(0, now.msecsTo(expiresAt) / 1000) : 0;
    return QStringLiteral("Expires %1m %2s").arg(seconds / 60).arg(seconds % 60);
}

QString MobileCompanionSettingsSection::shownCode() const
{
    return m_code->text();
}

QString MobileCompanionSettingsSection::shownExpiry() const
{
    return m_expiry->text();
}

QString MobileCompanionSettingsSection::shownRegisterMessage() const
{
    return m_registerMessage->text();
}

bool MobileCompanionSettingsSection::registerMessageShown() const
{
    // isHidden() reports the label's own flag, so the answer holds even while the page is not on
    // screen, where isVisible() would be false.
    return !m_registerMessage->isHidden();
}

void MobileCompanionSettingsSection::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Starting the manager waits until the section is shown, not merely built, and is repeated on
    // each show. refresh() then fills the labels at once instead of leaving them stale until the
    // first tick.
    m_pairing.start();
    refresh();
    m_tick = Clock::shared().repeating(std::chrono::seconds(1), this, [this] { refresh(); });
}

void MobileCompanionSettingsSection::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Drops the timer so that a hidden section does no work each second; the next show event
    // creates a new one.
    m_tick.reset();
}

void MobileCompanionSettingsSection::refresh()
{
    const QString code = m_pairing.code();
    // Six dashes hold the place of the code while the manager has none.
    m_code->setText(code.isEmpty() ? QStringLiteral("------") : code);
    m_expiry->setText(expiryLabel(m_pairing.expiresAt(), Clock::shared().now()));
    const QString message = m_pairing.lastRegisterMessage();
    m_registerMessage->setText(message);
    m_registerMessage->setHidden(message.isEmpty());
}
