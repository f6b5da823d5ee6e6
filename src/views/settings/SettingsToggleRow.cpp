/*
 * Lays out a title and subtitle beside a checkbox and passes the checkbox's toggled signal on as
 * the row's own. The checkbox holds the on/off state; the row keeps no copy of it.
 */
#include "views/settings/SettingsToggleRow.h"

#include "theme/StudioTheme.h"
#include "views/settings/SettingsText.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

SettingsToggleRow::SettingsToggleRow(const QString& title, const QString& subtitle, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("SettingsToggleRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto* labels = new QVBoxLayout;
    labels->setContentsMargins(0, 0, 0, 0);
    labels->setSpacing(2);
    m_title = SettingsText::body(title, this);
    labels->addWidget(m_title);
    labels->addWidget(SettingsText::caption(subtitle, this));
    row->addLayout(labels, 1);
    m_toggle = new QCheckBox(this);
    // The checkbox carries no text of its own, so screen readers need the title as its name.
    m_toggle->setAccessibleName(title);
    // The box stands out from the dark page even when it is off.
    QPalette palette = m_toggle->palette();
    palette.setColor(QPalette::Base, StudioTheme::panel().lighter(160));
    palette.setColor(QPalette::Window, StudioTheme::panel().lighter(160));
    m_toggle->setPalette(palette);
    row->addWidget(m_toggle, 0, Qt::AlignVCenter);
    // Signal to signal: a change made through toggle() is reported as well, while setChecked on
    // the row stays silent.
    connect(m_toggle, &QCheckBox::toggled, this, &SettingsToggleRow::toggled);
}

QString SettingsToggleRow::title() const
{
    return m_title->text();
}

bool SettingsToggleRow::isChecked() const
{
    return m_toggle->isChecked();
}

void SettingsToggleRow::setChecked(bool on)
{
    // The blocker silences the checkbox until the function returns, so writing a stored value to
    // the row does not send it back to the store. Other listeners connected directly to the
    // checkbox miss the change too.
    const QSignalBlocker blocker(m_toggle);
    m_toggle->setChecked(on);
}
