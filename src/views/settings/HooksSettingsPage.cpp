/*
 * Shows a snapshot of the application log in one label: construction, a show event and a clear all
 * go through reload(), which renders the log again with logText().
 */
#include "views/settings/HooksSettingsPage.h"

#include "services/foundation/StudioLog.h"
#include "theme/StudioTheme.h"
#include "views/settings/SettingsText.h"

#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

HooksSettingsPage::HooksSettingsPage(QWidget* parent)
    : QWidget(parent)
{
    QVBoxLayout* column = SettingsText::pageColumn(this, 8);
    column->addWidget(SettingsText::headline(QStringLiteral("Execution Log"), this));
    auto* clear = new QPushButton(QStringLiteral("Clear log"), this);
    connect(clear, &QPushButton::clicked, this, &HooksSettingsPage::clearLog);
    column->addWidget(clear, 0, Qt::AlignLeft);
    m_log = SettingsText::monospacedCaption(QString(), this);
    m_log->setObjectName(QStringLiteral("ExecutionLogText"));
    m_log->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_log->setMargin(8);
    m_log->setAutoFillBackground(true);
    QPalette palette = m_log->palette();
    palette.setColor(QPalette::Window, StudioTheme::withOpacity(StudioTheme::primaryText(), 0.05));
    m_log->setPalette(palette);
    column->addWidget(m_log);
    reload();
}

QString HooksSettingsPage::logText()
{
    const QList<StudioLogEntry> entries = StudioLog::entries();
    QStringList lines;
    // Takes entries from the front of the list and stops at whichever bound comes first: 3 entries
    // give 3 lines, 100 give the first 40, and an empty log gives an empty string.
    for (qsizetype i = 0; i < entries.size() && i < kShownEntries; ++i)
        lines << QLatin1Char('[') + entries[i].level + QStringLiteral("] ") + entries[i].message;
    return lines.join(QLatin1Char('\n'));
}

QString HooksSettingsPage::shownText() const
{
    // Returns what the label holds, which can lag behind the log until the next reload().
    return m_log->text();
}

void HooksSettingsPage::clearLog()
{
    StudioLog::clear();
    reload();
}

void HooksSettingsPage::reload()
{
    m_log->setText(logText());
}

void HooksSettingsPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    reload();
}
