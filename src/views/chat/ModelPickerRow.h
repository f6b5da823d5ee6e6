#pragma once

#include "views/chat/ModelPickerModel.h"

#include <QAbstractButton>

// One profile of the picker's list: a reachability dot, the name over its status line,
// the quality tag as a badge and a checkmark when selected. The whole row is the
// button; an excluded row is disabled.
class ModelPickerRow : public QAbstractButton {
    Q_OBJECT

public:
    explicit ModelPickerRow(const ModelPickerModel::Row& row, QWidget* parent = nullptr);

    const ModelPickerModel::Row& row() const { return m_row; }
    QString subtitle() const;
    qreal rowOpacity() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ModelPickerModel::Row m_row;
};
