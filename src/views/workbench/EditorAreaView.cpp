#include "views/workbench/EditorAreaView.h"

#include "services/workspace/WorkspaceStore.h"
#include "theme/StudioFonts.h"
#include "theme/StudioTheme.h"

#include <QPlainTextEdit>
#include <QTabBar>
#include <QVBoxLayout>

EditorAreaView::EditorAreaView(WorkspaceStore& workspace, QWidget* parent)
    : QWidget(parent)
    , m_workspace(&workspace)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_tabBar = new QTabBar(this);
    m_tabBar->setDocumentMode(true);
    m_tabBar->setExpanding(false);
    column->addWidget(m_tabBar);
    m_text = new QPlainTextEdit(this);
    m_text->setReadOnly(true);
    m_text->setFrameShape(QFrame::NoFrame);
    m_text->setFont(StudioFonts::monospaced(13));
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::Base, StudioTheme::editor());
    palette.setColor(QPalette::Text, StudioTheme::primaryText());
    m_text->setPalette(palette);
    column->addWidget(m_text, 1);

    connect(m_tabBar, &QTabBar::currentChanged, this, [this](int index) {
        if (m_refreshing || !m_workspace || index < 0)
            return;
        const QList<EditorTab> tabs = m_workspace->tabs();
        if (index < tabs.size())
            m_workspace->setActiveTabID(tabs.at(index).id);
    });
    connect(&workspace, &WorkspaceStore::tabsChanged, this, &EditorAreaView::refresh);
    connect(&workspace, &WorkspaceStore::activeTabIDChanged, this, &EditorAreaView::refresh);
    refresh();
}

void EditorAreaView::refresh()
{
    if (!m_workspace)
        return;
    const QList<EditorTab> tabs = m_workspace->tabs();
    const std::optional<QUuid> activeID = m_workspace->activeTabID();
    int active = tabs.isEmpty() ? -1 : 0;
    m_refreshing = true;
    while (m_tabBar->count() > 0)
        m_tabBar->removeTab(m_tabBar->count() - 1);
    for (qsizetype i = 0; i < tabs.size(); ++i) {
        const EditorTab& tab = tabs.at(i);
        m_tabBar->addTab(tab.dirty ? tab.title + QStringLiteral(" \u25cf") : tab.title);
        if (activeID && tab.id == *activeID)
            active = int(i);
    }
    m_tabBar->setCurrentIndex(active);
    m_refreshing = false;
    const QString text = active >= 0 ? tabs.at(active).text : QString();
    if (m_text->toPlainText() != text)
        m_text->setPlainText(text);
}
