#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class DuziveServerStore;
class QDialog;
class QLabel;
class QLineEdit;
class QVBoxLayout;

// The "Servers" block of the Network page: the server profiles with the active one
// marked, switching, adding a profile by name and base URL, and deleting the ones the
// user added. Follows the store, also when it changes from elsewhere.
class ServerManagementSettingsSection : public QWidget {
    Q_OBJECT
public:
    explicit ServerManagementSettingsSection(DuziveServerStore& store, QWidget* parent = nullptr);

    // The "Add Server" dialog while it is shown.
    QDialog* addDialog() const;
    void showAddDialog();
    QString activeIconName() const { return m_activeIconName; }

private:
    void rebuild();
    QWidget* profileRow(const QString& id, const QString& name, const QString& baseURL, bool active);
    void closeAddDialog(bool add);

    DuziveServerStore& m_store;
    QLabel* m_activeIcon = nullptr;
    QLabel* m_activeLine = nullptr;
    QVBoxLayout* m_rows = nullptr;
    QString m_activeIconName;
    // What the add dialog's two fields hold; kept when it is cancelled.
    QString m_newName;
    QString m_newBase;
    QPointer<QDialog> m_addDialog;
    QLineEdit* m_nameField = nullptr;
    QLineEdit* m_baseField = nullptr;
};
