#pragma once

#include <QUrl>
#include <QWidget>

class LineClampedLabel;
class PdfViewerPanel;

// The whole content of a PDF tab: a one-line header with the file's name and full path
// above the PDF itself. Nothing in it edits or saves.
class PDFTabChrome : public QWidget {
    Q_OBJECT

public:
    explicit PDFTabChrome(const QUrl& url, QWidget* parent = nullptr);

    QUrl url() const { return m_url; }
    // Shows another tab's file in the same view (its document reloads only when it differs).
    void setUrl(const QUrl& url);

    LineClampedLabel* nameLabel() const { return m_name; }
    LineClampedLabel* pathLabel() const { return m_path; }
    // The document view; none when the media library could not be loaded (the tab then
    // says why).
    PdfViewerPanel* viewer() const { return m_viewer; }

private:
    QUrl m_url;
    LineClampedLabel* m_name = nullptr;
    LineClampedLabel* m_path = nullptr;
    PdfViewerPanel* m_viewer = nullptr;
};
