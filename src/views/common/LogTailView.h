#pragma once

#include "views/common/CoalescedCall.h"

#include <QPlainTextEdit>

// A growing log as selectable plain text, as tall as its wrapped lines so that the
// scroll area around it moves it. A log that grew from the text shown only gets its new
// tail appended and only the lines an append can change measured, so a long log is
// neither laid out nor measured again on every line. A view that follows a log kept to
// its newest part (cut at its front as it grows) can ask to lose the first lines the
// same way instead of taking the cut text anew.
// A view is never asked to lay out more than `passCharacters` at once: a log that grew
// by more than that shows its newest lines first, and the earlier lines are put back
// above them a part per frame while the view is shown, until the whole log is there.
// A command printing megabytes in a second thus costs a bounded part of every frame.
class LogTailView : public QPlainTextEdit {
    Q_OBJECT

public:
    // The most characters laid out in one pass of the event loop.
    static constexpr qsizetype passCharacters = 16 * 1024;

    explicit LogTailView(QWidget* parent = nullptr);

    void showLog(const QString& log);
    // Off at first: a cut log is put in anew.
    void setFollowsCutFront(bool follows) { m_followsCutFront = follows; }
    // The whole log as last given; the view shows it from `shownFrom()` on.
    const QString& shownLog() const { return m_shown; }
    // Where the text in the view begins in `shownLog()`: 0 once the whole log is there.
    qsizetype shownFrom() const { return m_from; }
    bool showsWholeLog() const { return m_from == 0; }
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
    void showEvent(QShowEvent* event) override;
    // The surrounding area scrolls, never the log itself.
    void wheelEvent(QWheelEvent* event) override;

private:
    // Puts `log` in anew: all of it when it is short, else its newest lines.
    void resetTo(const QString& log);
    // Puts the next earlier part of the log back above the text shown.
    void fillFront();
    // Keeps what the user looks at in the scroll area around in place when `grown`
    // points of lines were put back above it.
    void keepViewAfterGrowingAbove(int grown);
    // True when the document's positions are the shown text's (no line ends made of
    // two units), so that an offset in the log is a position in the document.
    bool documentMatchesText() const;
    // Fits the height to the lines: `fromStart` measures every block again (a new text,
    // width or font); otherwise only from the last block on, which an append may grow.
    void fitHeight(bool fromStart);

    QString m_shown;
    qsizetype m_from = 0;
    // A reset showed only the newest lines since the last part was put back.
    bool m_tailJumped = false;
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
    CoalescedCall m_fillLater{*this, [this] { fillFront(); }, CoalescedCall::Pace::frame};
};
