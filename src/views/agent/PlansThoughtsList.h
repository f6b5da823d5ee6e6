#pragma once

#include "models/AgentThoughtEntry.h"

#include <QHash>
#include <QList>
#include <QScrollArea>

class PlansThoughtCard;
class QVBoxLayout;

// The thought log's cards, one per entry in list order, in a scroll area that grows
// with its cards up to 420 points and scrolls past that. A new list keeps the cards of
// unchanged entries, so a log that grows by one line builds one card.
class PlansThoughtsList : public QScrollArea {
    Q_OBJECT

public:
    explicit PlansThoughtsList(QWidget* parent = nullptr);

    void setEntries(const QList<AgentThoughtEntry>& entries);
    QList<PlansThoughtCard*> cards() const { return m_cards; }

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int contentHeight(int width) const;

    QWidget* m_content = nullptr;
    QVBoxLayout* m_column = nullptr;
    QList<PlansThoughtCard*> m_cards;
};
