#pragma once

#include <QColor>
#include <QObject>
#include <map>
#include <memory>

// The "Copied" state of a copy button: on for 1.5 s after each copy. Every copy starts a
// reset of its own and the first reset due turns it off, so a second copy within the
// 1.5 s does not lengthen it. Time comes from the shared Clock.
class QAbstractButton;

class CopyFeedback : public QObject {
    Q_OBJECT

public:
    explicit CopyFeedback(QObject* parent = nullptr);

    bool active() const { return m_active; }
    // Turns the state on and schedules its reset.
    void trigger();
    // Shows the state on a copy button: "Copy" with "doc.on.doc" in the accent, or
    // "Copied" with "checkmark.circle.fill" in green. Returns that colour.
    QColor showOn(QAbstractButton* button, int iconSize) const;

Q_SIGNALS:
    void activeChanged(bool active);

private:
    void setActive(bool active);

    bool m_active = false;
    quint64 m_nextReset = 0;
    std::map<quint64, std::shared_ptr<void>> m_resets;
};
