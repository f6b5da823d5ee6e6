#pragma once

#include "views/chat/ChatTranscriptView.h"
#include "views/common/CoalescedCall.h"

#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QUuid>
#include <QWidget>

class QPropertyAnimation;
class QScrollArea;

// The content of the transcript's scroll area: the message rows, the live row and the
// bottom anchor, stacked with 16 points between rows inside 12 points of padding, and
// resting at the bottom edge when shorter than the view. Only rows within about one
// viewport of the visible area have widgets (those in view at once, the others over the
// next turns); the others keep their last measured height (or an estimate) so the scroll
// geometry holds. It places its rows itself: a layout would measure every row of a long
// chat on each change.
class ChatTranscriptRowStack : public QWidget {
    Q_OBJECT

public:
    static constexpr int padding = 12;
    static constexpr int spacing = 16;
    static constexpr int anchorHeight = 1;
    // What one turn of the event loop builds: rows in view for about this long (one at
    // least), then this many of the margin around it. The rest follow on the next turns,
    // so that opening a long chat never holds the window for long.
    static constexpr int buildMsPerTurn = 4;
    static constexpr int marginRowsPerTurn = 4;

    ChatTranscriptRowStack(QScrollArea& scroll, ChatTranscriptRowFactory rows);

    // Keeps the rows of unchanged messages, updates or re-makes changed ones, adds and
    // drops by id; linear in the number of messages.
    void setMessages(const QList<ChatMessage>& messages);
    // The row below the last message (the stack takes it), or none.
    void setLiveRow(QWidget* row);
    QWidget* liveRow() const { return m_live; }

    void scrollToBottom(bool animated);
    QPropertyAnimation* animation() const { return m_animation; }

    QList<QUuid> rowIDs() const;
    QWidget* rowWidget(const QUuid& messageID) const;
    qsizetype builtRowCount() const;
    // True while rows near the view are still being built over the coming turns.
    bool isBuilding() const { return m_nextTurn.isPending(); }

    // Measures the built rows again, places everything and builds or drops rows for
    // the current scroll position, until that settles.
    void refresh();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Slot {
        ChatMessage message;
        QPointer<QWidget> widget;
        int height = 0;
        int y = 0;
        bool drawn = true;
    };

    // An old row taken over by `message`: updated or dropped when the message changed.
    Slot keep(Slot slot, const ChatMessage& message);
    // The same in place.
    void takeMessage(Slot& slot, const ChatMessage& message);
    void relayout();
    bool updateWindow();
    void build(Slot& slot);
    void drop(Slot& slot);
    int rowWidth(const QWidget* row, int available) const;
    int measure(const QWidget* row, int available) const;
    static bool isDrawn(const QWidget* row);
    static int estimatedHeight(const ChatMessage& message);
    int viewportHeight() const;

    QScrollArea& m_scroll;
    ChatTranscriptRowFactory m_rows;
    QList<Slot> m_slots;
    QPointer<QWidget> m_live;
    int m_liveY = 0;
    int m_anchorY = 0;
    QPropertyAnimation* m_animation = nullptr;
    bool m_pinnedToBottom = false;
    bool m_busy = false;
    bool m_refreshAgain = false;
    // The building budget of the current turn of the event loop; the turn ends with the
    // queued call, which goes on building what was left.
    void startTurn();
    void endTurn();
    bool m_turnOpen = false;
    bool m_moreToBuild = false;
    QElapsedTimer m_turnClock;
    int m_builtThisTurn = 0;
    int m_marginBudget = 0;
    CoalescedCall m_nextTurn{*this, [this] { endTurn(); }};
};
