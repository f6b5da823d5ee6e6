#pragma once

#include <QWidget>

// A text widget that is as tall as its text wraps at the width it is given: the layout
// asks it for its height at a width, and what it measured with one font is forgotten,
// and its size asked again, when the font changes.
class WrappedTextWidget : public QWidget {
public:
    using QWidget::QWidget;

    bool hasHeightForWidth() const final { return true; }

protected:
    // Drops every line and height measured with the font as it was.
    virtual void forgetMeasures() = 0;
    void changeEvent(QEvent* event) override;
};
