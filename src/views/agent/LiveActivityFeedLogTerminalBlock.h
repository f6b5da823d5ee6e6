#pragma once

#include <QPlainTextEdit>

// The engine's raw terminal output inside the live activity console: green monospaced
// text that the user can select, as tall as its wrapped lines so that the console's own
// scrolling moves it. A log that grew from the text shown only gets its new tail
// appended, so a long log is not laid out again on every line.
class LiveActivityFeedLogTerminalBlock : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit LiveActivityFeedLogTerminalBlock(QWidget* parent = nullptr);

    void showLog(const QString& log);
    const QString& shownLog() const { return m_shown; }
    // Times the whole text was put in anew (a tail append is not one).
    int fullResets() const { return m_fullResets; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    // The console scrolls, never the block itself.
    void wheelEvent(QWheelEvent* event) override;

private:
    // Fits the height to the lines: `fromStart` measures every block again (a new text
    // or width); otherwise only from the last block on, which an append may have grown.
    void fitHeight(bool fromStart);

    QString m_shown;
    // The measured height of the blocks before `m_openBlock`, the first one an append
    // can still change.
    qreal m_closedHeight = 0;
    int m_openBlock = 0;
    int m_fullResets = 0;
    int m_contentHeight = 0;
};
