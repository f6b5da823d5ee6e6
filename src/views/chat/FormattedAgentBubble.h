#pragma once

#include "views/chat/FormattedAgentBubbleModel.h"

#include <QWidget>

class QVBoxLayout;
class WorkspaceStore;

// One agent message in the chat transcript: prose as selectable text, command output as
// a folded log block, short code as a folded code block and long code as a canvas chip.
// The first long code block to be shown also opens in the code canvas, once per bubble.
// Its only effect outside itself is on the workspace's canvas fields and centre panel.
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

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    QWidget* makeView(const FormattedAgentBubbleModel::Item& item);

    FormattedAgentBubbleModel m_model;
    QVBoxLayout* m_layout = nullptr;
    Prose m_prose;
    bool m_built = false;
};
