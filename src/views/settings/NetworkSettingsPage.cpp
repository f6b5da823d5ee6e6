/*
 * Builds the Network page's column once and afterwards updates only the diagnostic lines. A press
 * of the button passes the registry to the shared connection test, whose signals lead back to
 * refresh(). That method reads the run count and the last line from the test and keeps no copy, so
 * a line written from another page appears here too.
 */
#include "views/settings/NetworkSettingsPage.h"

#include "services/ai/AIEndpoints.h"
#include "services/foundation/StudioPreferences.h"
#include "services/routing/ModelRegistry.h"
#include "theme/StudioFonts.h"
#include "theme/StudioStyle.h"
#include "views/settings/PreferenceBindings.h"
#include "views/settings/ServerManagementSettingsSection.h"
#include "views/settings/SettingsConnectionTest.h"
#include "views/settings/SettingsText.h"

#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

NetworkSettingsPage::NetworkSettingsPage(StudioPreferences& prefs, ModelRegistry& registry, DuziveServerStore& servers,
                                         SettingsConnectionTest& connectionTest, QWidget* parent)
    : QWidget(parent)
    , m_registry(registry)
    , m_connectionTest(connectionTest)
{
    QVBoxLayout* column = SettingsText::pageColumn(this, 12);
    column->addWidget(new ServerManagementSettingsSection(servers, this));
    column->addWidget(StudioStyle::dividerLine(this));

    const QString http2 = QStringLiteral("HTTP/2");
    const QString http11 = QStringLiteral("HTTP/1.1");
    // The value type is spelled out because a braced list and lambdas give the compiler nothing to
    // deduce it from. Label and stored value are the same string, so rewording a label would also
    // change what is saved and compared.
    QComboBox* compat = PreferenceBindings::choice<QString>(
        {{http2, http2}, {http11, http11}}, prefs, [&prefs] { return prefs.httpCompatMode(); },
        [&prefs](QString mode) { prefs.setHttpCompatMode(mode); }, &StudioPreferences::httpCompatModeChanged, this);
    compat->setObjectName(QStringLiteral("HttpCompatibilityPicker"));
    column->addLayout(SettingsText::labelledRow(QStringLiteral("HTTP Compatibility"), compat, this));

    m_diagnose = new QPushButton(QStringLiteral("Run Network Diagnostic"), this);
    // Stays enabled while a test runs: each press starts its own.
    connect(m_diagnose, &QPushButton::clicked, this, [this] { (void)m_connectionTest.runDiagnostic(m_registry); });
    column->addWidget(m_diagnose, 0, Qt::AlignLeft);
    m_running = SettingsText::caption(QStringLiteral("Testing the connection…"), this);
    column->addWidget(m_running);
    m_result = SettingsText::body(QString(), this);
    m_result->setObjectName(QStringLiteral("ConnectionTestLine"));
    m_result->setFont(StudioFonts::caption());
    column->addWidget(m_result);
    column->addWidget(SettingsText::caption(requiredLine(), this));

    connect(&m_connectionTest, &SettingsConnectionTest::textChanged, this, &NetworkSettingsPage::refresh);
    connect(&m_connectionTest, &SettingsConnectionTest::runningChanged, this, &NetworkSettingsPage::refresh);
    // Needed once by hand: the test may already hold a line or be running before this page listens
    // to its signals.
    refresh();
}

QString NetworkSettingsPage::requiredLine()
{
    // authority() keeps an explicit port, which host() would drop: host "box" with port 11434
    // gives "box:11434".
    return QStringLiteral("Required: ") + QUrl(AIClient::lanOllamaBaseURL()).authority()
        + QStringLiteral(" (LAN), ") + AIClient::legacyGatewayHostPort() + QStringLiteral(" (remote)");
}

void NetworkSettingsPage::refresh()
{
    // Tests may overlap, so the count decides: with two started, the first to finish leaves 1 and
    // the line stays visible.
    m_running->setVisible(m_connectionTest.running() > 0);
    m_result->setText(m_connectionTest.text());
    m_result->setVisible(!m_connectionTest.text().isEmpty());
}
