#include "views/workbench/EditorAreaView.h"

#include "platform/Clipboard.h"
#include "services/codetools/TabAutocompleteService.h"
#include "services/workspace/WorkspaceStore.h"
#include "theme/StudioStyle.h"
#include "theme/StudioTheme.h"
#include "views/workbench/CodeCanvasView.h"
#include "views/workbench/EditorTabButton.h"
#include "views/workbench/EditorTabHeader.h"
#include "views/workbench/PDFTabChrome.h"

#include <QHash>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

EditorAreaView::EditorAreaView(WorkspaceStore& workspace, QWidget* parent)
    : QWidget(parent)
    , m_workspace(&workspace)
    , m_completion(&TabAutocompleteService::shared())
{
    StudioStyle::setBackground(this, StudioTheme::editor());
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);

    m_strip = new QScrollArea(this);
    m_strip->setFrameShape(QFrame::NoFrame);
    m_strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_strip->setWidgetResizable(true);
    auto* stripRow = new QWidget(m_strip);
    StudioStyle::setBackground(stripRow, StudioTheme::panel());
    m_stripRow = new QHBoxLayout(stripRow);
    m_stripRow->setContentsMargins(0, 0, 0, 0);
    m_stripRow->setSpacing(0);
    m_stripRow->addStretch(1);
    m_strip->setWidget(stripRow);
    m_column->addWidget(m_strip);
    m_column->addWidget(StudioStyle::dividerLine(this));

    connect(&workspace, &WorkspaceStore::tabsChanged, this, &EditorAreaView::refresh);
    connect(&workspace, &WorkspaceStore::activeTabIDChanged, this, &EditorAreaView::refresh);
    refresh();
}

EditorAreaView::TabKind EditorAreaView::kindOf(const EditorTab& tab)
{
    if (tab.isPDF && tab.url)
        return TabKind::pdf;
    return tab.isDiff ? TabKind::diff : TabKind::text;
}

QString EditorAreaView::stripTitle(const EditorTab& tab)
{
    return tab.dirty ? tab.title + QStringLiteral(" \u2022") : tab.title;
}

void EditorAreaView::setCompletionService(TabAutocompleteService* service)
{
    m_completion = service;
    if (m_code)
        m_code->setCompletionService(service);
}

void EditorAreaView::refresh()
{
    if (!m_workspace)
        return;
    const QList<EditorTab> tabs = m_workspace->tabs();
    refreshStrip(tabs);
    showContent(m_workspace->activeTab());
}

void EditorAreaView::refreshStrip(const QList<EditorTab>& tabs)
{
    // Buttons are kept per tab: a new tab adds one button, a saved or selected one changes
    // its own, so a run that opens a file at every step does not rebuild the whole strip.
    QHash<QUuid, EditorTabButton*> previous;
    for (qsizetype i = 0; i < m_buttons.size(); ++i)
        previous.insert(m_buttonTabs.at(i), m_buttons.at(i));
    const std::optional<QUuid> activeID = m_workspace->activeTabID();
    QList<EditorTabButton*> buttons;
    QList<QUuid> ids;
    buttons.reserve(tabs.size());
    ids.reserve(tabs.size());
    for (const EditorTab& tab : tabs) {
        EditorTabButton* button = previous.take(tab.id);
        if (button) {
            button->setTitle(stripTitle(tab));
            button->setActive(activeID == tab.id);
        } else {
            button = makeTabButton(tab, activeID == tab.id);
        }
        buttons.append(button);
        ids.append(tab.id);
    }
    // A button may be the one whose click changed the tabs: it goes once the click is done.
    for (EditorTabButton* gone : std::as_const(previous)) {
        m_stripRow->removeWidget(gone);
        gone->hide();
        gone->deleteLater();
    }
    placeButtons(buttons);
    m_buttons = buttons;
    m_buttonTabs = ids;
    m_strip->setFixedHeight(m_buttons.isEmpty() ? 0 : m_buttons.constFirst()->sizeHint().height());
    m_strip->setVisible(!tabs.isEmpty());
}

void EditorAreaView::placeButtons(const QList<EditorTabButton*>& buttons)
{
    if (buttons == m_buttons)
        return;
    // The kept buttons still in their old order (tabs are appended and closed, never
    // moved): each new one is inserted at its place and nothing else moves. Inserting
    // into a box layout costs its length, so rebuilding the whole row for every new tab
    // would cost the square of the tab count over a run.
    const QSet<EditorTabButton*> wanted(buttons.cbegin(), buttons.cend());
    const QSet<EditorTabButton*> old(m_buttons.cbegin(), m_buttons.cend());
    QList<EditorTabButton*> kept;
    for (EditorTabButton* button : std::as_const(m_buttons)) {
        if (wanted.contains(button))
            kept.append(button);
    }
    QList<EditorTabButton*> keptInNewOrder;
    for (EditorTabButton* button : buttons) {
        if (old.contains(button))
            keptInNewOrder.append(button);
    }
    if (kept != keptInNewOrder) {
        for (EditorTabButton* button : buttons)
            m_stripRow->removeWidget(button);
    }
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        QLayoutItem* item = m_stripRow->itemAt(int(i));
        if (!item || item->widget() != buttons.at(i))
            m_stripRow->insertWidget(int(i), buttons.at(i));
    }
}

EditorTabButton* EditorAreaView::makeTabButton(const EditorTab& tab, bool active)
{
    auto* button = new EditorTabButton(stripTitle(tab), active, m_strip->widget());
    const QUuid id = tab.id;
    connect(button, &EditorTabButton::selected, this, [this, id] {
        if (m_workspace)
            m_workspace->setActiveTabID(id);
    });
    connect(button, &EditorTabButton::closeRequested, this, [this, id] {
        if (m_workspace)
            m_workspace->closeTab(id);
    });
    return button;
}

void EditorAreaView::replaceContent(QWidget* content)
{
    if (m_content) {
        m_column->removeWidget(m_content);
        m_content->hide();
        m_content->deleteLater();
    }
    m_header = nullptr;
    m_code = nullptr;
    m_pdf = nullptr;
    m_contentTab.reset();
    m_content = content;
    m_column->addWidget(content, 1);
    content->show();
}

void EditorAreaView::showContent(const std::optional<EditorTab>& active)
{
    if (!active) {
        if (m_content && !m_header && !m_pdf)
            return;
        auto* empty = new QWidget(this);
        StudioStyle::setBackground(empty, StudioTheme::editor());
        replaceContent(empty);
        return;
    }
    const EditorTab& tab = *active;
    if (kindOf(tab) == TabKind::pdf) {
        if (m_pdf) {
            m_pdf->setUrl(*tab.url);
            return;
        }
        auto* pdf = new PDFTabChrome(*tab.url, this);
        replaceContent(pdf);
        m_pdf = pdf;
        return;
    }
    const bool readOnly = tab.isDiff;
    if (!m_code || m_contentReadOnly != readOnly) {
        showTextContent(tab);
    } else if (m_contentTab != tab.id) {
        // Another text tab of the same kind reuses the editor: a run that writes a file at
        // every step selects a new tab each time, and a new editor each time is the
        // larger part of what the window spends on such a step.
        m_code->setLanguage(EditorTabHeader::languageOf(tab));
        m_code->setFilePath(tab.url ? std::optional<QString>(tab.url->toLocalFile()) : std::nullopt);
        m_contentTab = tab.id;
    }
    m_header->showTab(tab);
    m_code->setText(tab.text);
}

void EditorAreaView::showTextContent(const EditorTab& tab)
{
    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new EditorTabHeader(content);
    column->addWidget(header);
    CodeCanvasView::Options options;
    options.text = tab.text;
    options.language = EditorTabHeader::languageOf(tab);
    options.readOnly = tab.isDiff;
    if (tab.url)
        options.filePath = tab.url->toLocalFile();
    auto* code = new CodeCanvasView(options, content);
    code->setCompletionService(m_completion);
    column->addWidget(code, 1);

    connect(header, &EditorTabHeader::copyRequested, this, [this] {
        if (const std::optional<EditorTab> shown = m_workspace ? m_workspace->activeTab() : std::nullopt)
            Clipboard::copyPlainText(shown->text);
    });
    connect(header, &EditorTabHeader::saveRequested, this, [this] {
        if (m_workspace)
            (void)m_workspace->saveActiveTab();
    });
    connect(code, &CodeCanvasView::textEdited, this, [this](const QString& text) {
        if (m_workspace)
            m_workspace->updateActiveText(text);
    });
    replaceContent(content);
    m_header = header;
    m_code = code;
    m_contentTab = tab.id;
    m_contentReadOnly = tab.isDiff;
}
