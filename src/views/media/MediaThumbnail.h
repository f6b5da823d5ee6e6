#pragma once

#include <QCoroTask>
#include <QImage>
#include <QString>
#include <QWidget>

// One square thumbnail of a library file, as the studio's strip or the sidebar grid draws
// it: the image cut to the square, else a symbol; a ring marks the selection. The image is
// decoded at thumbnail size on the work pool when the cell is first painted, so a grid of
// large photos neither blocks the window nor decodes cells that never scroll into view.
class MediaThumbnail : public QWidget {
    Q_OBJECT
public:
    enum class Style {
        strip, // 80 points, radius 6, 2-point accent ring when selected; a video by its name
               // shows the play symbol, a file that is no image the cube
        grid   // 72 points, radius 8, 1-point ring (accent selected, border otherwise); the
               // image is tried first, then "film" for a video name, else "photo"
    };

    MediaThumbnail(const QString& path, Style style, QWidget* parent = nullptr);

    const QString& path() const { return m_path; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

    // True once the thumbnail knows what it shows (no decode pending).
    bool isSettled() const { return m_settled; }
    // The symbol drawn, or empty while the image itself is drawn (or still loading).
    const QString& symbol() const { return m_symbol; }
    bool showsImage() const { return !m_image.isNull(); }
    // Starts the decode now instead of at the first paint.
    void load();

    static int side(Style style);
    // Begins the decode now, or queues it while the thumbnails decoding fill their slots.
    Q_INVOKABLE void startDecode();

Q_SIGNALS:
    void clicked();
    void doubleClicked();
    void contextMenuWanted(const QPoint& globalPos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QCoro::Task<> decode();
    void settleWithoutImage();

    QString m_path;
    Style m_style;
    bool m_selected = false;
    bool m_started = false;
    bool m_settled = false;
    bool m_pressed = false;
    QImage m_image;
    QString m_symbol;
};
