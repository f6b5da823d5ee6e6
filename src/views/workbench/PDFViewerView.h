#pragma once

#include "views/workbench/PdfViewerPanel.h"

#include <QUrl>
#include <optional>

class QAbstractScrollArea;
class QPdfDocument;
class QPdfView;

// A PDF file shown read-only: every page in one column scrolled vertically, scaled to the
// view's width, on a nearly black ground. The document is loaded when the view is made
// and again only when it is given another address, so showing the same file again keeps
// the scroll position and zoom (and the content it loaded, even when the file has changed
// since). A missing or unreadable file shows only the dark ground, without a message, and
// is tried again on the next update.
class PDFViewerView : public PdfViewerPanel {
    Q_OBJECT

public:
    explicit PDFViewerView(const QUrl& url, QWidget* parent = nullptr);
    ~PDFViewerView() override;

    QUrl url() const override { return m_url; }
    void setUrl(const QUrl& url) override;
    std::optional<QUrl> documentURL() const override { return m_documentURL; }
    int pageCount() const override;
    bool showsContinuousColumnFittedToWidth() const override;
    QAbstractScrollArea* scrollArea() const override;

private:
    void load();

    QUrl m_url;
    std::optional<QUrl> m_documentURL;
    QPdfDocument* m_document = nullptr;
    QPdfView* m_view = nullptr;
};
