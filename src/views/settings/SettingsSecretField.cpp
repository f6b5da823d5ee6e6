#include "views/settings/SettingsSecretField.h"

SettingsSecretField::SettingsSecretField(const SecretKey& key, std::function<void(const QString&)> write,
                                         QWidget* parent)
    : QLineEdit(parent)
    , m_key(key)
{
    setEchoMode(QLineEdit::Password);
    connect(this, &QLineEdit::textEdited, this, [this, write](const QString& text) {
        m_edited = true;
        write(text);
    });
    // A secret the keyring delivers after the page opened fills the field, unless the
    // user has typed in it meanwhile.
    connect(&SecretCache::shared(), &SecretCache::changed, this, [this](const QString& service, const QString& account) {
        if (!m_edited && service == m_key.service && account == m_key.account)
            showStored();
    });
    showStored();
}

void SettingsSecretField::showStored()
{
    const SecretCache::Lookup found = SecretCache::shared().lookup(m_key.service, m_key.account);
    if (found.state != SecretCache::State::unknown)
        setText(found.state == SecretCache::State::present ? found.secret : QString());
}
