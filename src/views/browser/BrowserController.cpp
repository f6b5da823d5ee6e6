/*
 * Drives one web page for the browser tools and turns what the page does into tool results.
 * Clicks, input and page reports take the page set by setWebView(), run a program through
 * evaluateJS() and map its answer with answerOf() or a report formatter; without a page they
 * answer with an error at once. navigate() works differently: it parks a waiter in
 * m_loadContinuation, starts the load and is resumed by navigationFinished(), which also records
 * the address and error that later reports use. These operations are coroutines, so the
 * controller's state may change while they wait.
 */
#include "views/browser/BrowserController.h"

#include "platform/Text.h"
#include "views/browser/BrowserReports.h"
#include "views/browser/BrowserScripts.h"
#include "views/browser/BrowserWaiter.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLocale>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {

const QString kNotReady = QStringLiteral("Error: browser not ready");

// The page's answer as text: a text unchanged, a number (booleans included) in its
// plain form, no value as "ok", anything else as JSON.
QString resultText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("ok");
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return BrowserReports::plain(QJsonValue(value.toDouble()));
    default: {
        const QJsonValue json = QJsonValue::fromVariant(value);
        if (json.isObject())
            return QString::fromUtf8(QJsonDocument(json.toObject()).toJson(QJsonDocument::Compact));
        if (json.isArray())
            return QString::fromUtf8(QJsonDocument(json.toArray()).toJson(QJsonDocument::Compact));
        return value.toString();
    }
    }
}

// A program's answer as a tool's: its text, its own failure word for word, else the
// page's error after the operation's prefix.
ToolResult answerOf(const BrowserController::Evaluation& result, const QString& errorPrefix)
{
    // evaluateJS() fills one of the three. A text, even an empty one, is a success; a failure is
    // the program's own wording and gets no prefix; an error such as "x is null" becomes "Error
    // click: x is null".
    if (result.text)
        return ToolResult::success(*result.text);
    if (result.failure)
        return ToolResult::failure(*result.failure);
    return ToolResult::failure(errorPrefix + result.error);
}

} // namespace

BrowserController::BrowserController() = default;

BrowserController& BrowserController::shared()
{
    // The static is initialised once even when several threads ask together. The move works
    // because the object was created on this same thread; with no application object yet, it stays
    // on the thread that asked.
    static BrowserController* instance = [] {
        auto* controller = new BrowserController;
        // A tool call may be the first to ask, on a worker; the controller lives on the
        // main thread whoever asks first.
        if (QCoreApplication::instance())
            controller->moveToThread(QCoreApplication::instance()->thread());
        return controller;
    }();
    return *instance;
}

QWebEnginePage* BrowserController::webView() const
{
    return m_page.data();
}

void BrowserController::setWebView(QWebEnginePage* page)
{
    // Work already under way keeps the page it started with; later calls use the new one, and null
    // makes the page operations answer that the browser is not ready.
    m_page = page;
}

void BrowserController::setLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    Q_EMIT isLoadingChanged();
}

void BrowserController::navigationFinished(const QString& url, const std::optional<QString>& error,
                                           std::optional<quint64> report)
{
    setLoading(false);
    m_lastURL = url;
    Q_EMIT lastURLChanged();
    m_lastNavigationError = error;
    Q_EMIT lastNavigationErrorChanged();
    // A report numbered at or below the mark belongs to a load from before navigate() set its
    // waiter: with the mark at 5, report 5 arriving late updates the state above but leaves the
    // waiter, and report 6 resumes it. A report without a number resumes it too.
    if (report && *report <= m_reportsBeforeContinuation)
        return;
    if (auto waiter = std::exchange(m_loadContinuation, nullptr))
        waiter->resume(QVariant::fromValue(error ? ToolResult::failure(*error)
                                                 : ToolResult::success(QStringLiteral("Loaded ") + url)));
}

QString BrowserController::normalizeURL(const QString& url)
{
    const QString trimmed = Text::trimmed(url);
    if (trimmed.isEmpty())
        return {};
    if (trimmed.startsWith(QLatin1String("http://")) || trimmed.startsWith(QLatin1String("https://")))
        return trimmed;
    return QStringLiteral("https://") + trimmed;
}

double BrowserController::clampWait(double seconds)
{
    // Written as a negation so that NaN also lands on 0.5; 0.2 gives 0.5 and 45 gives 30.
    if (!(seconds > 0.5))
        return 0.5;
    return std::min(seconds, 30.0);
}

QString BrowserController::waitedText(double clampedSeconds, const QString& address)
{
    // The shortest form of 2.0 is "2", so a whole number gets ".0" back and the text reads "Waited
    // 2.0s"; 0.5 stays as it is.
    QString number = QString::number(clampedSeconds, 'g', QLocale::FloatingPointShortest);
    if (!number.contains(QLatin1Char('.')) && !number.contains(QLatin1Char('e')))
        number += QStringLiteral(".0");
    return QStringLiteral("Waited ") + number + QStringLiteral("s — current URL: ") + address;
}

QString BrowserController::pageAddress() const
{
    // While the view has no address, or once the page is gone, the last finished load stands in.
    const QString address = viewAddress();
    return address.isEmpty() ? m_lastURL : address;
}

QString BrowserController::viewAddress() const
{
    return m_page ? m_page->url().toString() : QString();
}

QCoro::Task<BrowserController::Evaluation> BrowserController::evaluateJS(QString program,
                                                                         QPointer<QWebEnginePage> page)
{
    if (!page)
        co_return Evaluation{std::nullopt, QStringLiteral("The web page is gone."), std::nullopt};
    auto waiter = std::make_shared<BrowserWaiter>();
    // A page that goes away drops its pending answers; the waiter must still settle.
    QObject::connect(page, &QObject::destroyed, waiter.get(), [raw = waiter.get()] { raw->resume(QVariant()); });
    // The callback holds the waiter weakly, so an answer that comes after this coroutine has ended
    // is dropped instead of reaching a destroyed object.
    std::weak_ptr<BrowserWaiter> weak = waiter;
    // The main world is the one the page's own scripts run in, so the program can see their
    // variables.
    page->runJavaScript(BrowserScripts::guarded(program), QWebEngineScript::MainWorld,
                        [weak](const QVariant& value) {
                            if (auto alive = weak.lock())
                                alive->resume(value);
                        });
    // No time limit is given: the wait ends with the page's answer or with its destruction, which
    // resumes with an empty value and falls through to the last error below.
    const std::optional<QVariant> answer = co_await BrowserWaiter::wait(waiter, std::nullopt);
    const QVariantMap envelope = answer ? answer->toMap() : QVariantMap();
    const QString tag = envelope.value(QStringLiteral("t")).toString();
    if (tag == QLatin1String("ok")) {
        const QVariant value = envelope.value(QStringLiteral("v"));
        const QVariantMap shape = value.toMap();
        // A program reports its own failure by returning an object with "failure" as its one key
        // and a text as the value. An object such as {failure: "x", count: 1} has two keys and
        // comes back as ordinary JSON.
        if (value.typeId() == QMetaType::QVariantMap && shape.size() == 1
            && shape.value(QStringLiteral("failure")).typeId() == QMetaType::QString)
            co_return Evaluation{std::nullopt, QString(), shape.value(QStringLiteral("failure")).toString()};
        co_return Evaluation{resultText(value), QString(), std::nullopt};
    }
    if (tag == QLatin1String("err"))
        co_return Evaluation{std::nullopt, envelope.value(QStringLiteral("m")).toString(), std::nullopt};
    // No envelope: the program did not compile, or the page went away before answering.
    co_return Evaluation{std::nullopt, QStringLiteral("A JavaScript exception occurred or the page went away."),
                         std::nullopt};
}

QCoro::Task<ToolResult> BrowserController::navigate(QString url, double timeoutSeconds)
{
    const QString normalized = normalizeURL(url);
    if (normalized.isEmpty())
        co_return ToolResult::failure(QStringLiteral("Error: empty URL"));
    if (onShowBrowser)
        onShowBrowser(normalized);
    // Read after onShowBrowser(), because showing the browser may be what sets the page.
    QPointer<QWebEnginePage> page = m_page;
    if (!page)
        co_return ToolResult::failure(QStringLiteral("Error: browser not ready — click Browser in sidebar once, then retry"));

    auto waiter = std::make_shared<BrowserWaiter>();
    // The waiter and the mark are in place before load(), so that a quick report is not missed. A
    // second navigate() takes over the slot, and a first one still waiting then ends by its time
    // limit.
    m_loadContinuation = waiter;
    m_reportsBeforeContinuation = m_reportsTaken;
    const QUrl parsed(normalized, QUrl::StrictMode);
    if (!parsed.isValid()) {
        // No load starts on this path, so the slot is cleared and a later report finds no
        // abandoned waiter.
        m_loadContinuation.reset();
        co_return ToolResult::failure(QStringLiteral("Error: invalid URL ") + normalized);
    }
    page->load(parsed);
    // With 0.0 as the first argument, std::max turns NaN as well as a negative timeout into 0; 1.5
    // seconds becomes 1500 ms.
    const auto limit = std::chrono::milliseconds(std::llround(std::max(0.0, timeoutSeconds) * 1000.0));
    const std::optional<QVariant> result = co_await BrowserWaiter::wait(waiter, limit);
    if (!result)
        co_return ToolResult::failure(QStringLiteral("Error: page load timed out after %1s — try browser_snapshot anyway")
                                          .arg(static_cast<qint64>(timeoutSeconds)));
    // navigationFinished() resumes with the load's verdict.
    co_return result->value<ToolResult>();
}

QCoro::Task<ToolResult> BrowserController::click(QString selector, QString text)
{
    QPointer<QWebEnginePage> page = m_page;
    if (!page)
        co_return ToolResult::failure(kNotReady);
    co_return answerOf(co_await evaluateJS(BrowserScripts::click(selector, text), page), QStringLiteral("Error click: "));
}

QCoro::Task<ToolResult> BrowserController::fill(QString selector, QString value)
{
    QPointer<QWebEnginePage> page = m_page;
    if (!page)
        co_return ToolResult::failure(kNotReady);
    co_return answerOf(co_await evaluateJS(BrowserScripts::fill(selector, value), page), QStringLiteral("Error fill: "));
}

QCoro::Task<ToolResult> BrowserController::press(QString key)
{
    QPointer<QWebEnginePage> page = m_page;
    if (!page)
        co_return ToolResult::failure(kNotReady);
    co_return answerOf(co_await evaluateJS(BrowserScripts::press(key), page), QStringLiteral("Error press: "));
}

QCoro::Task<ToolResult> BrowserController::wait(double seconds)
{
    const double clamped = clampWait(seconds);
    // A waiter nobody resumes: it settles when its time is up.
    co_await BrowserWaiter::wait(std::make_shared<BrowserWaiter>(),
                                 std::chrono::milliseconds(std::llround(clamped * 1000.0)));
    // The address is read after the wait, so it shows where the page has got to by then. No page
    // is needed for the wait itself.
    co_return ToolResult::success(waitedText(clamped, pageAddress()));
}

// The arguments are taken by value because they must live in the coroutine across the wait.
// `report` runs only when the program gave a text, and builds the whole result, so it can still
// make it a failure.
QCoro::Task<ToolResult> BrowserController::evaluateReport(QString program, QString errorPrefix,
                                                          std::function<ToolResult(const QString&)> report)
{
    QPointer<QWebEnginePage> page = m_page;
    if (!page)
        co_return ToolResult::failure(kNotReady);
    const Evaluation result = co_await evaluateJS(program, page);
    if (!result.text)
        co_return answerOf(result, errorPrefix);
    co_return report(*result.text);
}

QCoro::Task<ToolResult> BrowserController::snapshot()
{
    return evaluateReport(BrowserScripts::snapshot(), QStringLiteral("Error snapshot: "),
                          [this](const QString& text) {
                              return ToolResult::success(BrowserReports::formatSnapshot(text, pageAddress()));
                          });
}

QCoro::Task<ToolResult> BrowserController::inspectElement(QString selector, QString text)
{
    return evaluateReport(BrowserScripts::inspect(selector, text), QStringLiteral("Error inspect: "),
                          [this](const QString& result) {
                              return BrowserReports::formatInspect(result, pageAddress(), viewAddress());
                          });
}

QCoro::Task<ToolResult> BrowserController::queryDOM(QString selector)
{
    // The selector is captured by copy, since this function hands back its task before the page
    // has answered.
    return evaluateReport(BrowserScripts::query(selector), QStringLiteral("Error query: "),
                          [this, selector](const QString& result) {
                              return ToolResult::success(BrowserReports::formatQuery(selector, result, pageAddress()));
                          });
}

QCoro::Task<ToolResult> BrowserController::measurePage()
{
    return evaluateReport(BrowserScripts::measure(), QStringLiteral("Error measure: "),
                          [this](const QString& result) {
                              return ToolResult::success(BrowserReports::formatMetrics(result, pageAddress()));
                          });
}

QCoro::Task<ToolResult> BrowserController::auditPage()
{
    // The audit gets the view's own address, without pageAddress()'s fallback to the last finished
    // load, so it may be empty.
    return evaluateReport(BrowserScripts::audit(), QStringLiteral("Error audit: "),
                          [this](const QString& result) {
                              return ToolResult::success(BrowserReports::formatAudit(result, viewAddress()));
                          });
}

QCoro::Task<ToolResult> BrowserController::suggestRepairs()
{
    // The workflow follows a failed audit too; the verdict stays the audit's.
    ToolResult audit = co_await auditPage();
    // Only the text is replaced, so a failed audit stays a failure. The error passed on is read
    // after the audit and is that of the last finished load.
    audit.text = BrowserReports::withRepairWorkflow(audit.text, m_lastNavigationError);
    co_return audit;
}
