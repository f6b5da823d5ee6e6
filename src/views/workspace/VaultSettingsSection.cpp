#include "views/workspace/VaultSettingsSection.h"

#include "theme/StudioStyle.h"
#include "theme/StudioTheme.h"
#include "views/workspace/VaultPanelView.h"

#include <QLabel>
#include <QVBoxLayout>

VaultSettingsSection::VaultSettingsSection(const QString& root, QWidget* parent)
    : QWidget(parent)
    , m_root(root)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* note = new QLabel(QStringLiteral("Encrypted credentials live in each project's <code>.vault/</code> folder. "
                                           "Chat messages containing passwords are redacted as "
                                           "<code>[SECRET_REDACTED]</code> before storage."),
                            this);
    note->setTextFormat(Qt::RichText);
    note->setWordWrap(true);
    StudioStyle::setForeground(note, StudioTheme::muted());
    column->addWidget(note);
    m_panel = new VaultPanelView(m_root, this);
    m_panel->setMinimumHeight(280);
    column->addWidget(m_panel, 1);
}
