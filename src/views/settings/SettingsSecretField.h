#pragma once

#include "platform/SecretCache.h"

#include <QLineEdit>
#include <functional>

// A hidden-input field bound to one secret of the secret store: it shows the stored
// secret once the cache knows it (the keyring may answer late) and hands every edit to
// `write`, which stores it. Nothing of it reaches the user defaults or a log.
class SettingsSecretField : public QLineEdit {
    Q_OBJECT
public:
    SettingsSecretField(const SecretKey& key, std::function<void(const QString&)> write, QWidget* parent = nullptr);

private:
    void showStored();

    SecretKey m_key;
    bool m_edited = false;
};
