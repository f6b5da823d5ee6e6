#pragma once

#include "services/workspace/CredentialProvider.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>
#include <optional>

class QBoxLayout;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;
class VaultRowView;

// One project's vault with every secret masked: a category filter, deleting entries,
// refreshing, and one secret at a time shown in clear after the owner proved who they
// are (OwnerAuthenticator, asked again for every reveal). The vault is read and changed on
// the pool, one call at a time, so the window never waits for the keyring. It reloads
// each time it comes on screen.
class VaultPanelView : public QWidget {
    Q_OBJECT

public:
    explicit VaultPanelView(QString projectRoot, QWidget* parent = nullptr);

    const QString& projectRoot() const { return m_projectRoot; }
    // The listing of the whole vault, in stored order.
    const QList<CredentialProvider::MaskedEntry>& entries() const { return m_entries; }
    // The rows the list shows: every entry, or those of the chosen category.
    QList<CredentialProvider::MaskedEntry> filteredEntries() const;
    const QSet<QString>& revealedIDs() const { return m_revealedIDs; }
    // The line under the list; empty while the vault is empty.
    const QString& status() const { return m_status; }
    std::optional<VaultCategory> filter() const { return m_filter; }
    void setFilter(std::optional<VaultCategory> category);

    // Reads the listing again; the filter and the revealed secrets stay.
    QCoro::Task<> reload();
    // Deletes the entries at these positions of filteredEntries() as it stands now (the
    // positions from the first one outside it on are ignored), hides every revealed
    // secret and reloads.
    QCoro::Task<> deleteEntries(QList<int> positions);
    // Hides a shown secret; shows a masked one once the owner proved who they are.
    QCoro::Task<> toggleReveal(QString id);

    QComboBox* categoryPicker() const { return m_picker; }
    QPushButton* refreshButton() const { return m_refresh; }
    QListWidget* list() const { return m_list; }
    QWidget* emptyState() const { return m_empty; }
    QLabel* statusLabel() const { return m_statusLabel; }
    // Whether the empty state stands where the list would be.
    bool showsEmptyState() const;
    // The row widget at `position` of the list; null outside it.
    VaultRowView* row(int position) const;

Q_SIGNALS:
    // The listing was read again (after a reload or a deletion).
    void reloaded();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeHeader();
    void fitHeader();
    QWidget* makeEmptyState();
    // Shows the listing, the filter and the revealed secrets as they are now.
    void refreshList();
    void refreshStatus();
    void applyListing(QList<CredentialProvider::MaskedEntry> listing);
    // The positions of the selected rows, for the delete action.
    QList<int> selectedPositions() const;
    void deleteSelected();

    QString m_projectRoot;
    QList<CredentialProvider::MaskedEntry> m_entries;
    QSet<QString> m_revealedIDs;
    QString m_status;
    std::optional<VaultCategory> m_filter;
    // Each read is numbered when asked; an answer older than one already shown is dropped.
    quint64 m_readsAsked = 0;
    quint64 m_readShown = 0;
    bool m_authenticating = false;

    QWidget* m_header = nullptr;
    QBoxLayout* m_headerRow = nullptr;
    QWidget* m_headerTitle = nullptr;
    QWidget* m_headerControls = nullptr;
    QComboBox* m_picker = nullptr;
    QPushButton* m_refresh = nullptr;
    QStackedWidget* m_body = nullptr;
    QListWidget* m_list = nullptr;
    QWidget* m_empty = nullptr;
    QLabel* m_statusLabel = nullptr;
};
