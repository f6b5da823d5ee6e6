#pragma once

#include <QAbstractButton>
#include <QString>

class QLabel;

// One card of the game studio's engine strip: the engine's label over its detail, 160
// points wide; the selected card is tinted and outlined in the accent colour.
class GameEngineCard : public QAbstractButton {
    Q_OBJECT
public:
    GameEngineCard(const QString& id, const QString& label, const QString& detail, QWidget* parent = nullptr);

    const QString& id() const { return m_id; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_id;
    bool m_selected = false;
    QLabel* m_label = nullptr;
    QLabel* m_detail = nullptr;
};
