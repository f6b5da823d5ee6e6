#pragma once

#include "services/tools/ToolResult.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class BrowserWaiter;
class QWebEnginePage;

// The one controller of the built-in browser: the agent's browser tools drive the page
// of the browser panel through it, each operation answering with its verdict and text
// and never failing to its caller. The verdict is decided where a failure happens (no
// page, a timeout, a refused load, a script error, no such element), never read from
// the text, which carries the page's own words. Main thread only (the tool handlers
// hop onto it).
//
// It needs no widgets: it drives the page object, which the browser view registers
// (held weakly, so a closed panel reads as "not ready").
class BrowserController : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString lastURL READ lastURL NOTIFY lastURLChanged)
    Q_PROPERTY(bool isLoading READ isLoading WRITE setLoading NOTIFY isLoadingChanged)

public:
    static BrowserController& shared();

    QWebEnginePage* webView() const;
    void setWebView(QWebEnginePage* page);

    // Asked by navigate() to bring the browser panel forward with the address; set at
    // start-up by the application.
    std::function<void(const QString& url)> onShowBrowser;

    QString lastURL() const { return m_lastURL; }
    bool isLoading() const { return m_isLoading; }
    void setLoading(bool loading);
    std::optional<QString> lastNavigationError() const { return m_lastNavigationError; }

    // Every finished (no error) or failed load of the registered page: records it and
    // ends the navigation that waits for it. Reports come through the event queue: one
    // numbered by takeReportNumber() when its load ended before the waiting navigate()
    // asked for its page (a reload the panel started, say) is recorded but ends nothing.
    void navigationFinished(const QString& url, const std::optional<QString>& error,
                            std::optional<quint64> report = std::nullopt);
    // The number of a report, taken as the page tells that a load ended.
    quint64 takeReportNumber() { return ++m_reportsTaken; }

    QCoro::Task<ToolResult> navigate(QString url, double timeoutSeconds);
    QCoro::Task<ToolResult> click(QString selector, QString text);
    QCoro::Task<ToolResult> fill(QString selector, QString value);
    QCoro::Task<ToolResult> press(QString key);
    QCoro::Task<ToolResult> wait(double seconds);

    QCoro::Task<ToolResult> snapshot();
    QCoro::Task<ToolResult> inspectElement(QString selector, QString text);
    QCoro::Task<ToolResult> queryDOM(QString selector);
    QCoro::Task<ToolResult> measurePage();
    QCoro::Task<ToolResult> auditPage();
    QCoro::Task<ToolResult> suggestRepairs();

    // Trimmed; "https://" put before anything that does not start with "http://" or
    // "https://" (case-sensitive); empty stays empty.
    static QString normalizeURL(const QString& url);
    // Waits are kept between half a second and thirty seconds.
    static double clampWait(double seconds);
    // "Waited 2.0s — current URL: " + address.
    static QString waitedText(double clampedSeconds, const QString& address);

    // The outcome of one page program: its text; else, for a program that ran but could
    // not do what it was asked (it answered {failure: words}), its own words; else the
    // page's error description.
    struct Evaluation {
        std::optional<QString> text;
        QString error;
        std::optional<QString> failure;
    };
    static QCoro::Task<Evaluation> evaluateJS(QString program, QPointer<QWebEnginePage> page);

Q_SIGNALS:
    void lastURLChanged();
    void isLoadingChanged();
    void lastNavigationErrorChanged();

private:
    BrowserController();

    // The page's address, else the last finished navigation's.
    QString pageAddress() const;
    // The page's address or the empty text.
    QString viewAddress() const;
    // Runs one program with the common frame: not ready, the program's own failure,
    // an evaluation error with the operation's prefix, else the report built from the
    // page's text.
    QCoro::Task<ToolResult> evaluateReport(QString program, QString errorPrefix,
                                           std::function<ToolResult(const QString&)> report);

    QPointer<QWebEnginePage> m_page;
    QString m_lastURL;
    bool m_isLoading = false;
    std::optional<QString> m_lastNavigationError;
    std::shared_ptr<BrowserWaiter> m_loadContinuation;
    quint64 m_reportsTaken = 0;
    // The reports numbered when the pending navigate() asked for its page.
    quint64 m_reportsBeforeContinuation = 0;
};
