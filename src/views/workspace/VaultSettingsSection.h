#pragma once

#include <QWidget>

class VaultPanelView;

// The settings page's vault section: a line on where credentials live and how chat
// redacts them, over the vault panel of one folder (the install's Projects folder).
class VaultSettingsSection : public QWidget {
    Q_OBJECT

public:
    explicit VaultSettingsSection(const QString& root, QWidget* parent = nullptr);

    const QString& root() const { return m_root; }
    VaultPanelView* panel() const { return m_panel; }

private:
    QString m_root;
    VaultPanelView* m_panel = nullptr;
};
