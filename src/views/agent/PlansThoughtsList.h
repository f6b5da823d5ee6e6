#pragma once

#include "models/AgentThoughtEntry.h"

#include <QList>
#include <QScrollArea>

class LazyRowColumn;
class PlansThoughtCard;

// The thought log's cards, one per entry in list order, in a scroll area that grows
// with its cards up to 420 points and scrolls past that. Only the cards in and near view
// are built; a new list keeps the cards of unchanged entries, so a log that grows by one
// line builds at most one card.
class PlansThoughtsList : public QScrollArea {
    Q_OBJECT

public:
    explicit PlansThoughtsList(QWidget* parent = nullptr);

    void setEntries(const QList<AgentThoughtEntry>& entries);
    // The cards built now, in list order.
    QList<PlansThoughtCard*> cards() const;

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The column takes the viewport's width and its cards' height.
    void fitColumn();

    LazyRowColumn* m_column = nullptr;
    QList<AgentThoughtEntry> m_entries;
};
