#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QPushButton;
class QToolButton;
class QLabel;

// A compact card in a chat message standing for a code block shown in the code canvas:
// its name, its line count, a copy button and "Open Canvas". Only the two buttons act;
// what opening means is the creator's `onOpen`.
class CanvasChatChip : public QWidget {
    Q_OBJECT

public:
    CanvasChatChip(std::optional<QString> path, QString content, QString language,
                   std::function<void()> onOpen, QWidget* parent = nullptr);

    // The file name of `path`, else a non-empty `language`, else "Code block".
    static QString title(const std::optional<QString>& path, const QString& language);
    // The pieces of `content` between line feeds: an empty text counts 1, and a trailing
    // line feed counts one more.
    static qsizetype lineCount(const QString& content);

    QString content() const { return m_content; }
    QString titleText() const;
    QString linesText() const;
    // Clears the clipboard, then puts the content on it unchanged.
    void copyToClipboard() const;

    QToolButton* copyButton() const { return m_copy; }
    QPushButton* openButton() const { return m_open; }

Q_SIGNALS:
    // Each time the chip is shown (its creator's appearance action).
    void appeared();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_content;
    QLabel* m_title = nullptr;
    QLabel* m_lines = nullptr;
    QToolButton* m_copy = nullptr;
    QPushButton* m_open = nullptr;
};
