#pragma once

#include "services/workspace/VaultEntry.h"

#include <QWidget>

class QLabel;
class QToolButton;

// One credential of the vault panel: its name with the category in a capsule, host and
// user when it has them, the secret (masked unless revealed) with its Reveal or Hide
// button, and its notes when they are not empty.
class VaultRowView : public QWidget {
    Q_OBJECT

public:
    VaultRowView(const VaultEntry& entry, const QString& masked, bool revealed, QWidget* parent = nullptr);

    const QString& entryID() const { return m_id; }
    QLabel* secretLabel() const { return m_secret; }
    QToolButton* revealButton() const { return m_reveal; }
    // The texts of the lines under the name, top to bottom ("Host: …", "User: …", notes).
    QStringList detailLines() const;

Q_SIGNALS:
    void revealToggled(const QString& id);

private:
    QString m_id;
    QLabel* m_secret = nullptr;
    QToolButton* m_reveal = nullptr;
    QList<QLabel*> m_details;
};
