/*
 * Shows the settings self-test as a button and a growing list of result rows. The session holds
 * the run and its results; the page starts it and redraws on two signals, testingChanged for the
 * button and resultsChanged for the rows. m_shownIds and m_rowWidgets run in parallel, one entry
 * per row on screen, and change only in showResults().
 */
#include "views/settings/TestsSettingsPage.h"

#include "theme/StudioFonts.h"
#include "theme/StudioIcons.h"
#include "theme/StudioTheme.h"
#include "views/settings/SettingsTestSession.h"
#include "views/settings/SettingsText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kMarkSize = 18;

QWidget* resultRow(const SettingsTestRunner::Result& result, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("TestResultRow"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    auto* mark = new QLabel(row);
    mark->setObjectName(result.passed ? QStringLiteral("PassedMark") : QStringLiteral("FailedMark"));
    mark->setPixmap(result.passed
                        ? StudioIcons::pixmap(QStringLiteral("checkmark.circle.fill"), StudioTheme::systemGreen(), kMarkSize)
                        : StudioIcons::pixmap(QStringLiteral("xmark.circle.fill"), StudioTheme::systemRed(), kMarkSize));
    // Top alignment keeps the mark level with the name when the detail below takes several lines.
    line->addWidget(mark, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    texts->addWidget(SettingsText::headline(result.name, row));
    texts->addWidget(SettingsText::caption(result.detail, row));
    line->addLayout(texts, 1);
    return row;
}

} // namespace

TestsSettingsPage::TestsSettingsPage(SettingsTestSession& session, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
{
    QVBoxLayout* column = SettingsText::pageColumn(this, 12);
    column->addWidget(SettingsText::secondary(QStringLiteral("Run all settings & tool tests before deploy."), this));
    m_run = new QPushButton(this);
    m_run->setObjectName(QStringLiteral("RunAllTestsButton"));
    connect(m_run, &QPushButton::clicked, &m_session, &SettingsTestSession::start);
    column->addWidget(m_run, 0, Qt::AlignLeft);
    m_rows = new QVBoxLayout();
    m_rows->setSpacing(12);
    column->addLayout(m_rows);

    connect(&m_session, &SettingsTestSession::testingChanged, this, &TestsSettingsPage::showTesting);
    connect(&m_session, &SettingsTestSession::resultsChanged, this, &TestsSettingsPage::showResults);
    // The signals report changes only, so the page first draws the state the session already has,
    // which may be a run under way.
    showTesting();
    showResults();
}

void TestsSettingsPage::showTesting()
{
    const bool testing = m_session.isTesting();
    m_run->setText(testing ? QStringLiteral("Testing…") : QStringLiteral("Run All Tests"));
    // Disabled while a run lasts, so that a click cannot ask for a second one.
    m_run->setEnabled(!testing);
}

void TestsSettingsPage::showResults()
{
    const QList<SettingsTestRunner::Result> results = m_session.results();
    // While a run grows the list only its new rows are built.
    bool grows = results.size() >= m_shownIds.size();
    for (qsizetype i = 0; grows && i < m_shownIds.size(); ++i)
        grows = results[i].id == m_shownIds[i];
    // A shorter list or a different id means the rows no longer fit, so all of them go. Deleting a
    // widget also takes it out of the layout and its parent.
    if (!grows) {
        for (QWidget* widget : m_rowWidgets)
            delete widget;
        m_rowWidgets.clear();
        m_shownIds.clear();
    }
    // With 3 rows shown and 5 results whose first 3 ids match, only results 3 and 4 are built;
    // after a clear the loop starts at 0.
    for (qsizetype i = m_shownIds.size(); i < results.size(); ++i) {
        QWidget* row = resultRow(results[i], this);
        m_rows->addWidget(row);
        m_rowWidgets.append(row);
        m_shownIds.append(results[i].id);
    }
}
