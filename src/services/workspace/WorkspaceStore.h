#pragma once

#include "models/MainPanel.h"

#include <QObject>
#include <QString>
#include <optional>

// The one observable workspace of the main window, created by the application and
// handed to the views that need it. Main thread only.
//
// The code canvas: the text it shows (`canvasContent`), the file that text belongs to
// (`canvasPath`, none when it has no file) and its language label (`canvasLanguage`).
// `mainPanel` is what the centre column shows; `MainPanel::canvas` brings the canvas to
// the front. Every assignment announces a change, even of an equal value, so that an
// observer can act on a repeated request (opening the same code again).
class WorkspaceStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::optional<QString> canvasPath READ canvasPath WRITE setCanvasPath NOTIFY canvasPathChanged)
    Q_PROPERTY(QString canvasContent READ canvasContent WRITE setCanvasContent NOTIFY canvasContentChanged)
    Q_PROPERTY(QString canvasLanguage READ canvasLanguage WRITE setCanvasLanguage NOTIFY canvasLanguageChanged)
    Q_PROPERTY(MainPanel mainPanel READ mainPanel WRITE setMainPanel NOTIFY mainPanelChanged)

public:
    explicit WorkspaceStore(QObject* parent = nullptr);

    std::optional<QString> canvasPath() const { return m_canvasPath; }
    void setCanvasPath(const std::optional<QString>& path);

    QString canvasContent() const { return m_canvasContent; }
    void setCanvasContent(const QString& content);

    QString canvasLanguage() const { return m_canvasLanguage; }
    void setCanvasLanguage(const QString& language);

    MainPanel mainPanel() const { return m_mainPanel; }
    void setMainPanel(MainPanel panel);

Q_SIGNALS:
    void canvasPathChanged();
    void canvasContentChanged();
    void canvasLanguageChanged();
    void mainPanelChanged();

private:
    std::optional<QString> m_canvasPath;
    QString m_canvasContent;
    QString m_canvasLanguage;
    MainPanel m_mainPanel = MainPanel::editor;
};
