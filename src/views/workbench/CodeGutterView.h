#pragma once

#include <QAbstractScrollArea>
#include <QSet>

// The line numbers beside a code view: one right-aligned number per line on a dark strip
// 52 points wide, highlighted lines tinted. It scrolls on its own and paints only the
// rows in sight, so a long file costs no more than a short one.
class CodeGutterView : public QAbstractScrollArea {
    Q_OBJECT

public:
    static constexpr int kWidth = 52;

    CodeGutterView(int rowHeight, QWidget* parent = nullptr);

    qsizetype lineCount() const { return m_lineCount; }
    void setLineCount(qsizetype count);
    const QSet<int>& highlightLines() const { return m_highlightLines; }
    void setHighlightLines(const QSet<int>& lines);
    int rowHeight() const { return m_rowHeight; }
    // The height of one row of the code beside it, so that the numbers stay level with it.
    void setRowHeight(int height);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateScrollRange();

    int m_rowHeight;
    qsizetype m_lineCount = 1;
    QSet<int> m_highlightLines;
};
