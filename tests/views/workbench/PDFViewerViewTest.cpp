/*
 * Draws small PDFs in the test home, shows them in the PDF tab and checks page count, address and
 * scroll place. The tests rest on setUrl() having three outcomes: the address already loaded is
 * left alone, a new one is loaded, and one that failed before is tried again. Page counts differ
 * between the files, so the count tells which document is loaded.
 */
#include "views/workbench/PdfViewerPanel.h"

#include "support/EventLoopWait.h"
#include "support/TestHome.h"

#include "views/common/LineClampedLabel.h"
#include "views/workbench/PDFTabChrome.h"

#include <QAbstractScrollArea>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QScrollBar>

namespace {

class PDFViewerViewTest : public TestHomeFixture {
protected:
    // A PDF of `pages` pages, each with its number written on it.
    QUrl drawPdf(const QString& name, int pages)
    {
        const QString path = testHome.path(name);
        QPdfWriter writer(path);
        // At 72 dots per inch one unit is one point, so the text below starts an inch in from the
        // corner of the painted area.
        writer.setResolution(72);
        QPainter painter(&writer);
        for (int page = 1; page <= pages; ++page) {
            // The writer begins with a page open. Asking for one before page 1 as well would leave
            // a blank page in front, seven pages instead of six.
            if (page > 1)
                writer.newPage();
            painter.drawText(QPointF(72, 72), QStringLiteral("Page %1").arg(page));
        }
        // Ending the painter completes the document, so the file can be loaded as soon as the
        // address is returned.
        painter.end();
        return QUrl::fromLocalFile(path);
    }
};

TEST_F(PDFViewerViewTest, ShowsEveryPageFittedToWidthAndKeepsItsPlaceOnTheSameUrl)
{
    const QUrl guide = drawPdf(QStringLiteral("Guide.pdf"), 6);
    PDFTabChrome chrome(guide);
    chrome.resize(600, 400);
    chrome.show();
    PdfViewerPanel* viewer = chrome.viewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->documentURL(), guide);
    EXPECT_EQ(viewer->pageCount(), 6);
    EXPECT_TRUE(viewer->showsContinuousColumnFittedToWidth());
    EXPECT_EQ(chrome.nameLabel()->text(), "Guide.pdf");
    EXPECT_EQ(chrome.pathLabel()->text(), guide.toLocalFile());

    QScrollBar* scroll = viewer->scrollArea()->verticalScrollBar();
    // The scroll range stays empty until the pages are laid out in the event loop.
    ASSERT_TRUE(processEventsUntil([&] { return scroll->maximum() > 0; }));
    // The middle differs from both ends, so a jump to the start or the end would show.
    scroll->setValue(scroll->maximum() / 2);
    const int position = scroll->value();
    ASSERT_GT(position, 0);

    // The file changes on disk; the same address shows on: no reload, same place.
    drawPdf(QStringLiteral("Guide.pdf"), 2);
    chrome.setUrl(guide);
    QCoreApplication::processEvents();
    EXPECT_EQ(scroll->value(), position);
    EXPECT_EQ(viewer->pageCount(), 6);

    // Another address swaps the document and keeps the settings.
    const QUrl other = drawPdf(QStringLiteral("Other.pdf"), 3);
    chrome.setUrl(other);
    EXPECT_EQ(viewer->documentURL(), other);
    EXPECT_EQ(viewer->pageCount(), 3);
    EXPECT_TRUE(viewer->showsContinuousColumnFittedToWidth());
    EXPECT_EQ(chrome.nameLabel()->text(), "Other.pdf");
}

TEST_F(PDFViewerViewTest, AMissingFileStaysDarkWithoutAMessageAndIsTriedAgain)
{
    const QUrl missing = QUrl::fromLocalFile(testHome.path(QStringLiteral("Docs/Missing.pdf")));
    PDFTabChrome chrome(missing);
    chrome.resize(600, 400);
    chrome.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(chrome.viewer()->documentURL(), std::nullopt);
    EXPECT_EQ(chrome.viewer()->pageCount(), 0);
    EXPECT_EQ(chrome.nameLabel()->text(), "Missing.pdf");
    EXPECT_EQ(chrome.pathLabel()->text(), missing.toLocalFile());
    // No text anywhere but the header's.
    for (const QLabel* label : chrome.findChildren<QLabel*>())
        EXPECT_TRUE(label->text().isEmpty()) << label->text().toStdString();
    const QImage shot = chrome.viewer()->grab().toImage();
    const QColor middle = shot.pixelColor(shot.width() / 2, shot.height() / 2);
    EXPECT_LT(middle.lightnessF(), 0.15);

    // A later update tries again and finds the file.
    ASSERT_TRUE(QDir().mkpath(testHome.path(QStringLiteral("Docs"))));
    drawPdf(QStringLiteral("Docs/Missing.pdf"), 1);
    chrome.setUrl(missing);
    EXPECT_EQ(chrome.viewer()->pageCount(), 1);
}

} // namespace
