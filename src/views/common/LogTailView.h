#pragma once

#include <QPlainTextEdit>

// A growing log as selectable plain text, as tall as its wrapped lines so that the
// scroll area around it moves it. A log that grew from the text shown only gets its new
// tail appended and only the lines an append can change measured, so a long log is
// neither laid out nor measured again on every line. A view that follows a log kept to
// its newest part (cut at its front as it grows) can ask to lose the first lines the
// same way instead of taking the cut text anew.
class LogTailView : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit LogTailView(QWidget* parent = nullptr);

    void showLog(const QString& log);
    // Off at first: a cut log is put in anew.
    void setFollowsCutFront(bool follows) { m_followsCutFront = follows; }
    const QString& shownLog() const { return m_shown; }
    // Times the whole text was put in anew (a tail append, or a cut front followed, is
    // not one).
    int fullResets() const { return m_fullResets; }

    // Where `log` begins in `shown` when it is `shown` cut at its front and grown at its
    // end, else -1.
    static qsizetype cutFront(const QString& shown, const QString& log);
    // Times every line was measured anew (a new text, width or font).
    int fullFits() const { return m_fullFits; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // The surrounding area scrolls, never the log itself.
    void wheelEvent(QWheelEvent* event) override;

private:
    // Fits the height to the lines: `fromStart` measures every block again (a new text,
    // width or font); otherwise only from the last block on, which an append may grow.
    void fitHeight(bool fromStart);

    QString m_shown;
    bool m_followsCutFront = false;
    int m_fullResets = 0;
    int m_fullFits = 0;
    int m_contentHeight = 0;
    // The measured height of the blocks before `m_openBlock`, the first one an append
    // can still change.
    qreal m_closedHeight = 0;
    int m_openBlock = 0;
    // The size of the last resize delivered, for the events that come without one.
    QSize m_deliveredSize;
};
