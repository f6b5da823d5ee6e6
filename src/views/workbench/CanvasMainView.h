#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

class CodeCanvasView;
class CopyFeedback;
class LineClampedLabel;
class PanelResizeHandle;
class QLabel;
class QPushButton;
class QStackedLayout;
class StudioPreferences;
class SubProjectCanvasBridge;
class SubProjectStore;
class WorkspaceStore;

// The code canvas panel: the one canvas document of the workspace (its file, text and
// language) shown read-only with Copy, "Open in Editor" and "Close" (marked "Read-only",
// and a key that would change the text is answered with a notice), and at its leading
// edge, while a sub-project is active or the open folder leads to an Xcode project, the
// sub-project column behind a divider whose width is remembered.
//
// The column is never wider than L = max(0.55 × the panel's width, 300). Resizing the
// window only changes what is shown; the stored width changes by a drag (clamped to
// 300...L) and when the panel appears with the column and a stored width below 440.
class CanvasMainView : public QWidget {
    Q_OBJECT

public:
    CanvasMainView(WorkspaceStore& workspace, SubProjectStore& subProjects, StudioPreferences& preferences,
                   QWidget* parent = nullptr);
    ~CanvasMainView() override;

    // L for a panel `panelWidth` wide.
    static double columnLimit(double panelWidth);
    // The width the column is shown at: the stored one, at most L.
    static double shownColumnWidth(double panelWidth, double storedWidth);
    // The file name of the canvas path, else "Code Canvas".
    static QString title(const std::optional<QString>& canvasPath);
    // The header's mark that the canvas never changes its text.
    static QString readOnlyBadgeText();
    // What the canvas says to a key that would have changed its text, or saved it.
    static QString refusalText(const std::optional<QString>& canvasPath);

    bool showsBridge() const;
    // Whether the open folder's Xcode project check is still under way.
    bool isCheckingFolder() const { return m_checking > 0; }

    QLabel* titleLabel() const { return m_title; }
    LineClampedLabel* pathLabel() const { return m_path; }
    QLabel* badge() const { return m_badge; }
    QLabel* readOnlyBadge() const { return m_readOnly; }
    QPushButton* copyButton() const { return m_copy; }
    QPushButton* openInEditorButton() const { return m_openInEditor; }
    QPushButton* closeButton() const { return m_close; }
    // The empty state while the canvas holds no text; else the code view.
    QWidget* emptyState() const { return m_empty; }
    CodeCanvasView* codeView() const { return m_code; }
    SubProjectCanvasBridge* bridge() const { return m_bridge; }
    PanelResizeHandle* handle() const { return m_handle; }
    bool showsCopied() const;

    void copyContent();
    void openInEditor();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makeEmptyState();
    void refreshDocument();
    void refreshCopyButton();
    void refreshBridge();
    void layOutColumn();
    void raiseColumnOnAppear();
    QCoro::Task<> checkFolder();

    WorkspaceStore& m_workspace;
    SubProjectStore& m_subProjects;
    StudioPreferences& m_preferences;
    SubProjectCanvasBridge* m_bridge = nullptr;
    PanelResizeHandle* m_handle = nullptr;
    QWidget* m_main = nullptr;
    QWidget* m_header = nullptr;
    QLabel* m_title = nullptr;
    LineClampedLabel* m_path = nullptr;
    QLabel* m_badge = nullptr;
    QLabel* m_readOnly = nullptr;
    QPushButton* m_copy = nullptr;
    QPushButton* m_openInEditor = nullptr;
    QPushButton* m_close = nullptr;
    QStackedLayout* m_body = nullptr;
    QWidget* m_empty = nullptr;
    CodeCanvasView* m_code = nullptr;
    CopyFeedback* m_copyFeedback = nullptr;
    // Whether the open folder leads to an Xcode project, as last found off the main thread.
    bool m_folderHasXcodeProject = false;
    int m_checking = 0;
    quint64 m_checkGeneration = 0;
    // The panel appeared while the folder check was running: the appearance's raise waits
    // for its answer.
    bool m_appearPending = false;
    // The document changed while the panel was not on screen: it is laid out when the
    // panel shows.
    bool m_documentStale = false;
};
