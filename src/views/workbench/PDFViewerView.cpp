/*
 * Shows a local PDF through Qt Pdf, with one document object and one view kept for the widget's
 * whole life. m_url is the address asked for, m_documentURL the one that loaded; setUrl compares
 * against the second, so a failed file is tried again while a shown one is left alone.
 */
#include "views/workbench/PDFViewerView.h"

#include <QPdfDocument>
#include <QPdfView>
#include <QVBoxLayout>

PDFViewerView::PDFViewerView(const QUrl& url, QWidget* parent)
    : PdfViewerPanel(parent)
    , m_url(url)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_document = new QPdfDocument(this);
    m_view = new QPdfView(this);
    m_view->setFrameShape(QFrame::NoFrame);
    const QColor ground = QColor::fromRgbF(0.08f, 0.08f, 0.08f, 1.0f);
    QPalette palette = m_view->palette();
    // Three roles get one colour, so the ground looks the same whichever of them the view or its
    // viewport fills with.
    for (const QPalette::ColorRole role : {QPalette::Dark, QPalette::Window, QPalette::Base})
        palette.setColor(role, ground);
    m_view->setPalette(palette);
    m_view->viewport()->setAutoFillBackground(true);
    m_view->setPageMode(QPdfView::PageMode::MultiPage);
    m_view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    column->addWidget(m_view);
    load();
}

PDFViewerView::~PDFViewerView() = default;

void PDFViewerView::setUrl(const QUrl& url)
{
    m_url = url;
    if (m_documentURL == url)
        return;
    load();
}

void PDFViewerView::load()
{
    // The view lets go of the document before it is closed, and m_documentURL is cleared before
    // the first early return, so a failed load cannot report the previous file.
    m_view->setDocument(nullptr);
    m_document->close();
    m_documentURL.reset();
    if (!m_url.isLocalFile())
        return;
    if (m_document->load(m_url.toLocalFile()) != QPdfDocument::Error::None) {
        m_document->close();
        return;
    }
    m_documentURL = m_url;
    m_view->setDocument(m_document);
}

int PDFViewerView::pageCount() const
{
    return m_documentURL ? m_document->pageCount() : 0;
}

bool PDFViewerView::showsContinuousColumnFittedToWidth() const
{
    return m_view->pageMode() == QPdfView::PageMode::MultiPage && m_view->zoomMode() == QPdfView::ZoomMode::FitToWidth;
}

QAbstractScrollArea* PDFViewerView::scrollArea() const
{
    return m_view;
}
