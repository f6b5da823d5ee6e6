/*
 * Shows a usage summary that is either live or a fetched snapshot. The snapshot is a text in the
 * shared ModelsPageState: while it is empty, refresh() computes the summary anew, and once a
 * button has filled it, that text is shown instead. Changes of the stored records and of the state
 * both lead to refresh(), so the choice is made in one place.
 */
#include "views/settings/UsageAnalyticsCard.h"

#include "services/ai/UsageAnalytics.h"
#include "views/settings/ModelsPageState.h"
#include "views/settings/SettingsText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kCardSpacing = 8;

} // namespace

UsageAnalyticsCard::UsageAnalyticsCard(ModelsPageState& state, QWidget* parent)
    : SettingsCard(kCardSpacing, parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("UsageAnalyticsCard"));
    // The `this->` is needed because the local variable hides the method of the same name.
    QVBoxLayout* column = this->column();

    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(SettingsText::headline(QStringLiteral("Analytics"), this));
    titleRow->addStretch(1);
    m_refresh = new QPushButton(QStringLiteral("Refresh"), this);
    m_refresh->setObjectName(QStringLiteral("AnalyticsRefreshButton"));
    connect(m_refresh, &QPushButton::clicked, this, [this] { m_state.setAnalyticsText(UsageAnalytics::summary()); });
    titleRow->addWidget(m_refresh);
    m_reset = new QPushButton(QStringLiteral("Reset"), this);
    m_reset->setObjectName(QStringLiteral("AnalyticsResetButton"));
    connect(m_reset, &QPushButton::clicked, this, [this] {
        // The records are reset before the summary is taken, so the snapshot shows the state after
        // the reset.
        UsageAnalytics::reset();
        m_state.setAnalyticsText(UsageAnalytics::summary());
    });
    titleRow->addWidget(m_reset);
    column->addLayout(titleRow);

    m_text = SettingsText::monospacedCaption(QString(), this);
    m_text->setObjectName(QStringLiteral("AnalyticsText"));
    column->addWidget(m_text);

    // Live: new usage shows as soon as it is stored, until a button fetches a snapshot.
    UsageAnalytics::storedRecords.watch(this, [this](const QByteArray&) { refresh(); });
    connect(&m_state, &ModelsPageState::analyticsTextChanged, this, &UsageAnalyticsCard::refresh);
    refresh();
}

void UsageAnalyticsCard::refresh()
{
    const QString fetched = m_state.analyticsText();
    m_text->setText(fetched.isEmpty() ? UsageAnalytics::summary() : fetched);
}
