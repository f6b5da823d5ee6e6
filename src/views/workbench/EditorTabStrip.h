#pragma once

#include <QFont>
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QStringList>
#include <QWidget>

// The editor's row of open tabs, drawn by one widget: each tab is its title (with " •"
// while unsaved) and a close mark, the selected one on the editor's colour. A click on a
// tab selects it, a click on its close mark closes it; the wheel scrolls a row wider than
// the strip. A run that opens a file at every step leaves hundreds of tabs open: one
// widget per tab would make every layout, show and hide of the editor cost their number,
// where this strip measures each title once and draws only the tabs in view.
class EditorTabStrip : public QWidget {
    Q_OBJECT

public:
    explicit EditorTabStrip(QWidget* parent = nullptr);

    // The titles in tab order and the selected one (-1 for none). Unchanged titles are not
    // measured again.
    void setTabs(const QStringList& titles, int current);

    int count() const { return int(m_titles.size()); }
    QString title(int index) const { return m_titles.value(index); }
    QStringList titles() const { return m_titles; }
    int currentIndex() const { return m_current; }
    // Where a tab and its close mark are drawn now, in the strip's coordinates (scrolled).
    QRect tabRect(int index) const;
    QRect closeRect(int index) const;
    // The tab under `point`, or -1.
    int tabAt(const QPoint& point) const;
    // How far the row is scrolled to the left, in pixels.
    int scrollOffset() const { return m_scroll; }
    // The colour a tab is drawn on.
    static QColor tabColor(bool selected);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void tabClicked(int index);
    void closeClicked(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int titleWidth(const QString& title);
    int rowWidth() const { return m_right.isEmpty() ? 0 : m_right.constLast(); }
    void setScroll(int offset);

    QFont m_font;
    QPixmap m_closeMark;
    QStringList m_titles;
    QList<int> m_right; // the right edge of each tab in the unscrolled row
    QHash<QString, int> m_widths; // each title's text width, measured once
    int m_current = -1;
    int m_scroll = 0;
    int m_height = 0;
    // The press a release completes: a tab, and whether it was on the close mark.
    int m_pressed = -1;
    bool m_pressedClose = false;
};
