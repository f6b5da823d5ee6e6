#pragma once

#include "models/LiveActivityFeedEntry.h"
#include "views/agent/LiveActivityFeedLogModel.h"
#include "views/common/CoalescedCall.h"

#include <QHash>
#include <QPointer>
#include <QScrollArea>
#include <QSet>
#include <QUuid>
#include <optional>

class LazyRowColumn;
class LiveActivityFeedLogTerminalBlock;
class LiveState;
class QAbstractButton;
class QVariantAnimation;
class QVBoxLayout;

// What the live activity panel owns and its console reads and writes: the thoughts the
// user unfolded and whether the console follows its newest line. It lives as long as
// the panel, so unfolded thoughts survive the engine dropping their rows.
struct LiveActivityPanelState {
    QSet<QUuid> expandedThoughtIDs;
    bool stickToBottom = true;
};

// The scrolling console of the live activity panel: a ready banner before anything has
// happened, one time-stamped row per feed entry (thoughts fold out), then the terminal
// output as one green block, then the "live-bottom" marker. While following is on it
// brings that marker into view whenever the engine moves on; the user scrolling away
// (a 12-point drag, the wheel, the scroll bar, the keyboard) turns following off until
// the next run starts. A new entry adds one row; the other rows stay as they are, and
// only the rows in and near view are built. While hidden it builds nothing and catches
// up when shown.
class LiveActivityFeedLog : public QScrollArea {
    Q_OBJECT

public:
    using Scroll = LiveActivityFeedLogModel::Scroll;

    LiveActivityFeedLog(const LiveState& live, LiveActivityPanelState& state, QWidget* parent = nullptr);
    ~LiveActivityFeedLog() override;

    // Brings "live-bottom" to the bottom edge of the visible area, gliding with an
    // ease-out curve of 0.22 s when `animated`; nothing while following is off.
    void scrollFeedToBottom(bool animated);
    // A thought row's disclosure control.
    void toggleThought(const QUuid& id);

    // Drawn parts, for the panel and tests.
    QWidget* banner() const { return m_banner; }
    LiveActivityFeedLogTerminalBlock* terminalBlock() const { return m_terminal; }
    QWidget* bottomMarker() const { return m_bottom; }
    // The rows' entries in order, built or not.
    QList<QUuid> rowIDs() const;
    // The row of `id` while it is built (it is when in or near view).
    QWidget* row(const QUuid& id) const;
    // The unfolded detail of a thought row (null for other rows).
    QWidget* thoughtDetail(const QUuid& id) const;
    QAbstractButton* thoughtToggle(const QUuid& id) const;
    bool isAtBottom() const;
    // True while changes of the engine wait for the next frame to be shown.
    bool isSyncPending() const { return m_syncLater.isPending(); }

Q_SIGNALS:
    // Each automatic scroll, as it is decided.
    void followed(LiveActivityFeedLogModel::Scroll scroll);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct FeedRow {
        LiveActivityFeedEntry entry;
        QWidget* widget = nullptr;
        QWidget* thoughtDetail = nullptr;
        QAbstractButton* toggle = nullptr;
    };

    // Brings the rows and the terminal block up to what the engine published since.
    void syncPending();
    void syncRows();
    void syncTerminal();
    void refreshBanner();
    void onWatchedChange();
    void performScroll();
    void userTookOver();
    void watchDrags(QWidget* root);
    FeedRow makeRow(const LiveActivityFeedEntry& entry);
    QWidget* makeRowLine(const LiveActivityFeedEntry& entry, QWidget* parent);

    QPointer<const LiveState> m_live;
    LiveActivityPanelState& m_state;
    LiveActivityFeedLogModel::Observed m_observed;
    bool m_shownOnce = false;

    QWidget* m_content = nullptr;
    QWidget* m_banner = nullptr;
    LazyRowColumn* m_rowsColumn = nullptr;
    // The entries the rows show, in order; m_rows holds the built ones.
    QList<LiveActivityFeedEntry> m_feed;
    LiveActivityFeedLogTerminalBlock* m_terminal = nullptr;
    QWidget* m_bottom = nullptr;
    QHash<QUuid, FeedRow> m_rows;

    QVariantAnimation* m_glide = nullptr;
    bool m_scrollQueued = false;
    bool m_pendingAnimated = false;
    bool m_atEnd = true;
    std::optional<QPointF> m_pressAt; // global position of the pressed pointer
    bool m_feedDirty = false;
    bool m_terminalDirty = false;
    bool m_scrollOnShow = false; // a follow decided while hidden
    CoalescedCall m_syncLater{*this, [this] { syncPending(); }, CoalescedCall::Pace::frame};
};
