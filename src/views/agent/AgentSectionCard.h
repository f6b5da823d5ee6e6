#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <optional>

class QLabel;

// The titled card of the agent column's status area: an optional symbol in its tint, the
// title, an optional trailing accessory at the right end of the header and the content
// under it. Every status card goes through this one class so that they all look alike;
// it holds no state and never folds.
class AgentSectionCard : public QWidget {
    Q_OBJECT

public:
    // The card takes ownership of `content` and `trailing`; either may be null.
    AgentSectionCard(const QString& title, const std::optional<QString>& icon, const QColor& tint,
                     QWidget* trailing, QWidget* content, QWidget* parent = nullptr);
    // The form without a trailing accessory; the layout that takes the card parents it.
    AgentSectionCard(const QString& title, const std::optional<QString>& icon, const QColor& tint,
                     QWidget* content);

    static constexpr int padding = 12;
    static constexpr int cornerRadius = 12;
    static constexpr int iconBoxWidth = 16;
    static constexpr int headerSpacing = 8;
    static constexpr int contentSpacing = 10;

    // The parts as built, for embedders and tests; absent parts are null.
    QLabel* iconLabel() const { return m_icon; }
    QLabel* titleLabel() const { return m_title; }
    QWidget* trailing() const { return m_trailing; }
    QWidget* content() const { return m_content; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_icon = nullptr;
    QLabel* m_title = nullptr;
    QWidget* m_trailing = nullptr;
    QWidget* m_content = nullptr;
};
