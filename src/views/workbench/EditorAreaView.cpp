/*
 * Keeps the tab strip and the content below it in step with the workspace store. Both store
 * signals lead to refresh, which refills the strip and then lets showContent decide whether the
 * widgets on screen can stay or replaceContent must swap them. User actions go the other way: tab
 * clicks, edits and saves are passed to the store, and the view changes when the store signals.
 * m_header, m_code and m_pdf also record which kind of content is shown, so they have to change
 * together with m_content.
 */
#include "views/workbench/EditorAreaView.h"

#include "platform/Clipboard.h"
#include "services/codetools/TabAutocompleteService.h"
#include "services/workspace/WorkspaceStore.h"
#include "theme/StudioStyle.h"
#include "theme/StudioTheme.h"
#include "views/workbench/CodeCanvasView.h"
#include "views/workbench/EditorTabHeader.h"
#include "views/workbench/EditorTabStrip.h"
#include "views/workbench/PDFTabChrome.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

EditorAreaView::EditorAreaView(WorkspaceStore& workspace, QWidget* parent)
    : QWidget(parent)
    , m_workspace(&workspace)
    , m_completion(&TabAutocompleteService::shared())
{
    StudioStyle::setBackground(this, StudioTheme::editor());
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);

    m_strip = new EditorTabStrip(this);
    // The tab's id is copied first: the store's change refills the list it comes from.
    connect(m_strip, &EditorTabStrip::tabClicked, this, [this](int index) {
        // The strip reports a position, which is turned back into a tab id through m_stripTabs.
        if (m_workspace && index < m_stripTabs.size())
            m_workspace->setActiveTabID(QUuid(m_stripTabs.at(index)));
    });
    connect(m_strip, &EditorTabStrip::closeClicked, this, [this](int index) {
        if (m_workspace && index < m_stripTabs.size())
            m_workspace->closeTab(QUuid(m_stripTabs.at(index)));
    });
    m_column->addWidget(m_strip);
    m_column->addWidget(StudioStyle::dividerLine(this));

    connect(&workspace, &WorkspaceStore::tabsChanged, this, &EditorAreaView::refresh);
    connect(&workspace, &WorkspaceStore::activeTabIDChanged, this, &EditorAreaView::refresh);
    refresh();
}

EditorAreaView::~EditorAreaView()
{
    // The child widgets are deleted by the base class after this body, so m_code can still be
    // asked here.
    if (m_code && m_code->editor() && m_code->editor()->hasFocus() && m_workspace)
        m_workspace->setEditorFocused(false);
}

EditorAreaView::TabKind EditorAreaView::kindOf(const EditorTab& tab)
{
    // A PDF tab without a url falls through and becomes a diff or text tab by isDiff.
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
    // Kept for editors made later too, since showTextContent hands it to each new one.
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
    const std::optional<QUuid> activeID = m_workspace->activeTabID();
    QStringList titles;
    QList<QUuid> ids;
    titles.reserve(tabs.size());
    ids.reserve(tabs.size());
    // Stays -1 when no tab is active or the active id is not in the list, and the strip then marks
    // none.
    int current = -1;
    for (const EditorTab& tab : tabs) {
        if (activeID == tab.id)
            current = int(ids.size());
        titles.append(stripTitle(tab));
        ids.append(tab.id);
    }
    // Must match the titles given to the strip in order and length, as its clicks come back as
    // indexes into this list.
    m_stripTabs = ids;
    m_strip->setTabs(titles, current);
    m_strip->setFixedHeight(tabs.isEmpty() ? 0 : m_strip->sizeHint().height());
    m_strip->setVisible(!tabs.isEmpty());
}

void EditorAreaView::replaceContent(QWidget* content)
{
    // The editor leaving takes the focus with it.
    if (m_code && m_code->editor() && m_code->editor()->hasFocus() && m_workspace)
        m_workspace->setEditorFocused(false);
    if (m_content) {
        m_column->removeWidget(m_content);
        m_content->hide();
        // Deleted later because the call may come from a signal of this very content, whose
        // handler must still return into a live object.
        m_content->deleteLater();
    }
    // Cleared for every kind of content; the caller sets the pointers of what it made after this
    // call, not before.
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
        // Content with neither header nor PDF is the empty panel, which can stay as it is.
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
    // A fresh editor is needed when none is shown or when the read-only state differs, as that is
    // given through the options at construction.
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
    // showTextContent sets m_header and m_code together, so both exist from here on.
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
    options.readOnlyNotice = QStringLiteral("Read-only: a diff cannot be edited. Open the file to change it.");
    if (tab.url)
        options.filePath = tab.url->toLocalFile();
    auto* code = new CodeCanvasView(options, content);
    code->setCompletionService(m_completion);
    column->addWidget(code, 1);
    // While the user is in the editor, nothing they did not ask for takes the centre.
    connect(code, &CodeCanvasView::editorFocusChanged, this, [this](bool focused) {
        if (m_workspace)
            m_workspace->setEditorFocused(focused);
    });

    connect(header, &EditorTabHeader::copyRequested, this, [this] {
        // Read from the store at the click, so the copy is the active tab's text even after the
        // editor has been reused for another tab.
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
