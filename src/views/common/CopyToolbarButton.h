#pragma once

#include <QToolButton>
#include <functional>

// A small labelled copy button for panel headers: the label names what is copied, and
// the creator's action does the copying.
class CopyToolbarButton : public QToolButton {
    Q_OBJECT

public:
    CopyToolbarButton(const QString& label, std::function<void()> action, QWidget* parent = nullptr);

    // "Copy entire <label in lower case> to clipboard".
    static QString helpText(const QString& label);
};
