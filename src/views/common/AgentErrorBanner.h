#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

// How a failure is shown: a recoverable condition as a calm status, the rest as an error.
enum class AgentBannerSeverity { status, critical };

// One agent failure in the chat panel: an icon and title in the severity's tint, the
// detail text (selectable, wrapped to as many lines as it needs) and, when the caller
// gives a stop action, a "Stop" button.
class AgentErrorBanner : public QWidget {
    Q_OBJECT

public:
    struct Style {
        QString icon;
        QColor tint;
        QColor background;
        QColor border;
        qreal borderWidth = 1.0;
    };
    static Style style(AgentBannerSeverity severity);

    AgentErrorBanner(const QString& title, const QString& detail, AgentBannerSeverity severity,
                     std::function<void()> onStop = nullptr, QWidget* parent = nullptr);

    AgentBannerSeverity severity() const { return m_severity; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* detailLabel() const { return m_detail; }
    // Null without a stop action.
    QPushButton* stopButton() const { return m_stop; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AgentBannerSeverity m_severity;
    QLabel* m_title = nullptr;
    QLabel* m_detail = nullptr;
    QPushButton* m_stop = nullptr;
};
