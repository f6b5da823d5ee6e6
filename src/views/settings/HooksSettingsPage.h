#pragma once

#include <QString>
#include <QWidget>

class QLabel;

// The Hooks page: the newest entries of the application log and a button that empties
// it. The log is not observed: the text is read when the page comes on screen and after
// a clear.
class HooksSettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit HooksSettingsPage(QWidget* parent = nullptr);

    static constexpr int kShownEntries = 40;
    // The newest kShownEntries entries, newest first, "[LEVEL] message" per line.
    static QString logText();
    QString shownText() const;
    void clearLog();
    void reload();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* m_log = nullptr;
};
