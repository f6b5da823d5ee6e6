// Cutting the report into pages and drawing them into a PDF.
#include "services/generation/ProjectDocPDF.h"

#include "platform/AtomicFileWriter.h"
#include "platform/PathText.h"

#include <QBuffer>
#include <QDir>
#include <QFontDatabase>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBoundaryFinder>
#include <QTextOption>

namespace ProjectDocPDF {

namespace {

// US Letter in points with a 36-point margin on every side; at 72 dpi a device unit is a point.
constexpr int kPointsPerInch = 72;
// Letter is 612 by 792 points; taking 36 from each side leaves 540 by 720.
const QRectF kTextRect(36, 36, 540, 720);
constexpr qreal kFontPoints = 8.5;

} // namespace

// `count` runs in graphemes while `start` and `at` are UTF-16 offsets, so a cut cannot split a
// combined character. With 2 per page, "abcde" gives "ab", "cd" and "e".
QStringList paginate(const QString& text, int charsPerPage)
{
    QStringList pages;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    int count = 0;
    for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary()) {
        if (++count == charsPerPage) {
            pages.append(text.mid(start, at - start));
            start = at;
            count = 0;
        }
    }
    // A text that ends exactly on a page boundary has nothing left over, so "abcd" at 2 per page
    // gives two pages and no empty third; the second test provides the one page of an empty text.
    if (count > 0 || pages.isEmpty())
        pages.append(text.mid(start));
    return pages;
}

tl::expected<void, QString> writePDF(const QStringList& pages, const QString& outputPath)
{
    const QString folder = PathText::parent(outputPath);
    if (!folder.isEmpty() && !QDir().mkpath(folder))
        return tl::unexpected(QStringLiteral("Cannot create the folder ") + folder);

    // The PDF is drawn in memory, so a failure to start painting leaves the file at the output
    // path untouched. The inner scope ends painter and writer before the buffer is read, when the
    // document is complete.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(kPointsPerInch);
        // The page itself has no margins, as kTextRect already contains them; margins here would
        // shift the text a second time.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(),
                                         QPageLayout::Point));
        QPainter painter;
        if (!painter.begin(&writer))
            return tl::unexpected(QStringLiteral("Cannot create PDF context"));
        QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPointSizeF(kFontPoints);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.setClipRect(kTextRect);
        // Word wrap alone would leave a line without blanks (a long path) running off the page.
        QTextOption option(Qt::AlignLeft | Qt::AlignTop);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        const QString total = QString::number(pages.size());
        for (qsizetype index = 0; index < pages.size(); ++index) {
            // The writer starts on a first page of its own, so a new one is needed just between
            // pages.
            if (index > 0)
                writer.newPage();
            const QString text = QStringLiteral("DUZIVE Studio Architecture PDF — page ") + QString::number(index + 1)
                + QLatin1Char('/') + total + QStringLiteral("\n\n") + pages[index];
            painter.drawText(kTextRect, text, option);
        }
        painter.end();
    }
    return AtomicFileWriter::write(outputPath, buffer.data());
}

} // namespace ProjectDocPDF
