#pragma once

#include "services/chat/MessageFormatting.h"

#include <QList>
#include <QPointer>
#include <QString>

class WorkspaceStore;

// What the formatted agent bubble shows, without pixels: the message stripped of its
// tool-call JSON and cut into segments, each with the view that suits it, and the
// bubble's one-time routing of long code to the code canvas.
class FormattedAgentBubbleModel {
public:
    struct Item {
        enum class Kind {
            prose,       // plain text, taken literally
            terminalLog, // prose that looks like command output: a folded green log block
            codeBlock,   // short code: a folded code block
            canvasChip,  // long code: a chip standing for the code shown in the canvas
        };
        Kind kind;
        MessageFormatting::Segment segment;
        // A terminal log's heading is terminalTitle(segment.content), asked when its view
        // is made: a reply of many fences makes many items, and most are no log.
    };

    explicit FormattedAgentBubbleModel(WorkspaceStore* workspace);

    // Works the items out afresh (segments with new ids); `routedCanvas` stays.
    void setText(const QString& text);
    QString text() const { return m_text; }
    const QList<Item>& items() const { return m_items; }
    // Nothing left after stripping: the bubble draws nothing at all.
    bool isEmpty() const { return m_items.isEmpty(); }

    bool routedCanvas() const { return m_routedCanvas; }
    // The appearance action of a long code chip: routes only the first time.
    void routeCanvasOnce(const MessageFormatting::Segment& segment);
    // The chip's open action: routes every time.
    void routeToCanvas(const MessageFormatting::Segment& segment) const;

    // A reply of many fences makes many items: Item is declared relocatable below, so
    // that their list grows by moving bytes.
    static QList<Item> itemsFor(const QString& text);
    // 6 lines or more (split at every line feed), or 280 characters or more.
    static bool isLongCode(const QString& content);
    // At least 4 non-empty lines and a mark of command output.
    static bool looksLikeTerminalOutput(const QString& text);
    static QString terminalTitle(const QString& text);
    // The canvas language of a segment: its language, else "Plain Text".
    static QString canvasLanguage(const MessageFormatting::Segment& segment);

private:
    QPointer<WorkspaceStore> m_workspace;
    QString m_text;
    QList<Item> m_items;
    bool m_routedCanvas = false;
};

Q_DECLARE_TYPEINFO(FormattedAgentBubbleModel::Item, Q_RELOCATABLE_TYPE);
