#pragma once

#include <QDateTime>
#include <QString>
#include <QWidget>
#include <memory>

class PairingCodeManager;
class QLabel;
class SettingsToggleRow;

// The Mobile Companion page: the six-digit pairing code with its expiry, a new code or
// a new registration on demand, the outcome of the last registration, and the switch
// that lets the phone wake this computer. Showing the
// page starts the manager's rotation when it is not running yet.
class MobileCompanionSettingsSection : public QWidget {
    Q_OBJECT
public:
    explicit MobileCompanionSettingsSection(PairingCodeManager& pairing, QWidget* parent = nullptr);

    // "Expires <m>m <s>s" for the whole seconds from `now` to `expiresAt`, at least 0.
    static QString expiryLabel(const QDateTime& expiresAt, const QDateTime& now);
    QString shownCode() const;
    QString shownExpiry() const;
    QString shownRegisterMessage() const;
    bool registerMessageShown() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();

    PairingCodeManager& m_pairing;
    QLabel* m_code = nullptr;
    QLabel* m_expiry = nullptr;
    QLabel* m_registerMessage = nullptr;
    SettingsToggleRow* m_wake = nullptr;
    // The countdown's tick, only while the page is shown.
    std::shared_ptr<void> m_tick;
};
