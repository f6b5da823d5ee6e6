#pragma once

#include <QWidget>

class LiveState;
class QTimer;
class LogTailView;

// The "Tools log" card's text: the engine's whole tool output, selectable, or a
// placeholder while there is none. Output streams in many small pieces, so the text is
// redrawn at most once per `kRefreshMs` rather than for every piece, and a log that grew
// only has its new tail added; while the card is hidden it waits to be shown.
class ChatStatusToolLog : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRefreshMs = 150;

    explicit ChatStatusToolLog(const LiveState& live, QWidget* parent = nullptr);

    LogTailView* textView() const { return m_text; }
    // Shows the engine's log now (tests, and the coalescing timer).
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;

private:
    const LiveState& m_live;
    LogTailView* m_text = nullptr;
    QTimer* m_pending = nullptr;
    bool m_stale = false; // output came while hidden
};
