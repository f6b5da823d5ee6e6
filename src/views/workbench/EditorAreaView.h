#pragma once

#include "models/EditorTab.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>

class CodeCanvasView;
class EditorTabHeader;
class EditorTabStrip;
class PDFTabChrome;
class QVBoxLayout;
class TabAutocompleteService;
class WorkspaceStore;

// The editor panel: the strip of open tabs over the active tab's content. A text tab
// shows its header and the code editor; a diff tab the same, read-only and never
// saveable; a PDF tab its PDF. Every change goes through the workspace store; the view
// keeps only the widgets that show it, reusing them while the same tab stays on screen
// so that edits, scroll positions and a loaded PDF survive the store's updates, and one
// editor for every text tab of the same kind. It tells the store while its editor has the
// keyboard focus: switches the user did not ask for leave an editor in use alone.
class EditorAreaView : public QWidget {
    Q_OBJECT

public:
    enum class TabKind { pdf, diff, text };

    explicit EditorAreaView(WorkspaceStore& workspace, QWidget* parent = nullptr);
    ~EditorAreaView() override;

    // A PDF tab needs its file; one without is shown as text.
    static TabKind kindOf(const EditorTab& tab);
    // The strip's title: the tab's title, with " •" while unsaved.
    static QString stripTitle(const EditorTab& tab);

    // The completion service of the editor (the shared one unless a test sets another).
    void setCompletionService(TabAutocompleteService* service);

    // The strip of tabs, one entry per tab in the store's order.
    EditorTabStrip* tabStrip() const { return m_strip; }
    // The content shown now; null when it is of another kind.
    EditorTabHeader* header() const { return m_header; }
    CodeCanvasView* codeView() const { return m_code; }
    PDFTabChrome* pdfChrome() const { return m_pdf; }

private:
    void refresh();
    void refreshStrip(const QList<EditorTab>& tabs);
    void showContent(const std::optional<EditorTab>& active);
    void replaceContent(QWidget* content);
    void showTextContent(const EditorTab& tab);

    QPointer<WorkspaceStore> m_workspace;
    QPointer<TabAutocompleteService> m_completion;
    QVBoxLayout* m_column = nullptr;
    EditorTabStrip* m_strip = nullptr;
    QList<QUuid> m_stripTabs; // the tab of each strip entry, in the same order
    QWidget* m_content = nullptr;
    EditorTabHeader* m_header = nullptr;
    CodeCanvasView* m_code = nullptr;
    PDFTabChrome* m_pdf = nullptr;
    // The tab and kind the text content was made for.
    std::optional<QUuid> m_contentTab;
    bool m_contentReadOnly = false;
};
