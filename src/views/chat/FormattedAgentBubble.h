#pragma once

#include "views/chat/FormattedAgentBubbleModel.h"
#include "views/common/CoalescedCall.h"

#include <QWidget>

class QVBoxLayout;
class WorkspaceStore;

// One agent message in the chat transcript: prose as selectable text, command output as
// a folded log block, short code as a folded code block and long code as a canvas chip.
// The first long code block to be shown also opens in the code canvas, once per bubble.
// Its only effect outside itself is on the workspace's canvas fields and centre panel.
// A reply of hundreds of segments gets its views a batch per turn of the event loop,
// in order, so that the window keeps answering while a long answer is put together.
class FormattedAgentBubble : public QWidget {
    Q_OBJECT

public:
    // How prose reads: a model's text as written, DUZIVE's own words with their
    // emphasis and code marks rendered.
    enum class Prose { literal, marked };

    FormattedAgentBubble(WorkspaceStore* workspace, const QString& text, QWidget* parent = nullptr,
                         Prose prose = Prose::literal);

    // A new text (a message still streaming): the views are made anew, folded.
    void setText(const QString& text);
    const FormattedAgentBubbleModel& model() const { return m_model; }
    // Every item of the text has its view (a long reply gets them over a few turns).
    bool hasAllViews() const { return m_madeViews == m_model.items().size(); }

    // Room kept above the text (at least the usual margin), where the bubble's action bar
    // stands, so that the bar never covers the first line.
    void setTopRoom(int room);

    // The views made at once, and then on each later turn.
    static constexpr qsizetype viewsPerTurn = 8;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    // Makes the views of the next items, up to a turn's batch; asks for another turn
    // while some are left.
    void makeMoreViews();
    QWidget* makeView(const FormattedAgentBubbleModel::Item& item);

    FormattedAgentBubbleModel m_model;
    QVBoxLayout* m_layout = nullptr;
    Prose m_prose;
    bool m_built = false;
    bool m_textArrived = false; // the text changed after the bubble was made
    int m_topRoom = 0;
    qsizetype m_madeViews = 0;
    CoalescedCall m_makeLater{*this, [this] { makeMoreViews(); }};
};
