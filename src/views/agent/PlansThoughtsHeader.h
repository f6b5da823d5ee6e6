#pragma once

#include <QAbstractButton>

class QHBoxLayout;
class QLabel;
class QProgressBar;

// The thought log's header row, one borderless button as wide as the row: the fold
// chevron, the brain symbol, the status text and, while a run is active, a small
// spinner at the trailing end.
class PlansThoughtsHeader : public QAbstractButton {
    Q_OBJECT

public:
    explicit PlansThoughtsHeader(QWidget* parent = nullptr);

    void setExpanded(bool expanded);
    void setStatus(const QString& status);
    void setSpinning(bool spinning);

    QLabel* chevronLabel() const { return m_chevron; }
    QLabel* statusLabel() const { return m_status; }
    QProgressBar* spinner() const { return m_spinner; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QHBoxLayout* m_row = nullptr;
    QLabel* m_chevron = nullptr;
    QLabel* m_status = nullptr;
    QProgressBar* m_spinner = nullptr;
};
