/*
 * Builds the content of a PDF tab, a header row over the document view, and points both at a file.
 * The constructor lays out the header with empty labels, takes the view from the media library's
 * interface and ends in setUrl, which writes the texts. Later calls of setUrl reuse the same
 * widgets, so showing another file rebuilds no layout.
 */
#include "views/workbench/PDFTabChrome.h"

#include "platform/PathText.h"
#include "theme/StudioFonts.h"
#include "theme/StudioIcons.h"
#include "theme/StudioStyle.h"
#include "theme/StudioTheme.h"
#include "views/common/LineClampedLabel.h"
#include "views/common/MediaViewsModule.h"
#include "views/workbench/PdfViewerPanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

PDFTabChrome::PDFTabChrome(const QUrl& url, QWidget* parent)
    : QWidget(parent)
    , m_url(url)
{
    StudioStyle::setBackground(this, StudioTheme::editor());

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    StudioStyle::setBackground(header, StudioTheme::panel());
        auto* row = new QHBoxLayout(header);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(10);
    auto* symbol = new QLabel(header);
    symbol->setPixmap(StudioIcons::pixmap(QStringLiteral("doc.richtext.fill"), StudioTheme::accent(), 14));
    row->addWidget(symbol, 0, Qt::AlignVCenter);
    m_name = new LineClampedLabel(QString(), 1, header);
    m_name->setFont(StudioFonts::caption(QFont::DemiBold));
    m_name->setColor(StudioTheme::primaryText());
    m_name->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    row->addWidget(m_name, 0, Qt::AlignVCenter);
    m_path = new LineClampedLabel(QString(), 1, header);
    m_path->setFont(StudioFonts::monospaced(10));
    m_path->setColor(StudioTheme::muted());
    // Ignored keeps the path's own length out of the layout, so a long path cannot widen the tab;
    // the stretch of 1 gives it what the symbol and the name leave over.
    m_path->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    row->addWidget(m_path, 1, Qt::AlignVCenter);
    column->addWidget(header);
    column->addWidget(StudioStyle::dividerLine(this));

    // The view comes with the media library, loaded with the first PDF opened.
    QString unavailable;
    // Without the interface m_viewer stays null and the notice keeps the view's place, since the
    // module is asked only here.
    if (const MediaViewsInterface* media = MediaViewsModule::seams(&unavailable)) {
        m_viewer = media->makePdfViewer(url, this);
        column->addWidget(m_viewer, 1);
    } else {
        column->addWidget(MediaViewsModule::unavailableNotice(unavailable, this), 1);
    }
    // The labels are still empty at this point. The viewer gets its address a second time, which
    // does nothing when that document is already shown.
    setUrl(url);
}

void PDFTabChrome::setUrl(const QUrl& url)
{
    m_url = url;
    const QString path = url.toLocalFile();
    m_name->setText(PathText::lastComponent(path));
    m_path->setText(path);
    if (m_viewer)
        m_viewer->setUrl(url);
}
