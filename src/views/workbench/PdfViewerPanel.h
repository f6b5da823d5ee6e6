#pragma once

#include <QUrl>
#include <QWidget>
#include <optional>

class QAbstractScrollArea;

// A PDF tab's document view as the program sees it: the view itself comes from the media
// library (Qt Pdf), loaded when a PDF is first opened.
class PdfViewerPanel : public QWidget {
public:
    using QWidget::QWidget;

    virtual QUrl url() const = 0;
    // Shows the file at `url`; nothing happens when its document is the one shown.
    virtual void setUrl(const QUrl& url) = 0;
    // The address of the document shown; none when no document loaded.
    virtual std::optional<QUrl> documentURL() const = 0;
    virtual int pageCount() const = 0;
    // Whether the view shows every page in one column fitted to its width.
    virtual bool showsContinuousColumnFittedToWidth() const = 0;
    // The scrolling area, for its position.
    virtual QAbstractScrollArea* scrollArea() const = 0;
};
