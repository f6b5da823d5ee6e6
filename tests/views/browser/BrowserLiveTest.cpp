// The controller, the panel and the tool handlers against a real web engine, with pages
// served on the loopback address. One panel and its page serve every test here, as the
// application's one browser panel serves every tool call.
#include "models/BrowserToolNames.h"
#include "platform/CancelToken.h"
#include "platform/UserDefaults.h"
#include "services/tools/ToolDispatcher.h"
#include "services/tools/ToolRegistry.h"
#include "services/workspace/WorkspaceStore.h"
#include "support/EventLoopWait.h"
#include "support/FakeHttpServer.h"
#include "support/TestHome.h"
#include "views/browser/BrowserController.h"
#include "views/browser/BrowserToolHandlers.h"
#include "views/browser/BrowserView.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QToolButton>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QtConcurrent>
#include <gtest/gtest.h>
#include <httplib.h>
#include <thread>
#include <unistd.h>

namespace {

// Before the first page exists: the engine must run without a GPU here, and as root
// its sandbox cannot start.
const bool kEngineEnvironment = [] {
    // A static initialiser sets this before main runs, since Chromium takes its flags when the
    // engine starts and a later change would have no effect. --no-proxy-server keeps the loopback
    // requests away from a proxy configured on the machine.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-proxy-server");
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Qt needs this attribute before the application object is constructed, which is why it is set
    // here and not in the fixture.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The value carries nothing. Initialising the constant is what makes the lambda run.
    return true;
}();

// The charset matters: kErrorWords holds an em dash outside ASCII, and its title is compared
// character by character in the verdict test. The status is left at the default of Reply.
FakeHttpServer::Reply html(const QByteArray& body)
{
    FakeHttpServer::Reply reply;
    reply.body = body;
    reply.contentType = "text/html; charset=utf-8";
    return reply;
}

// One input has an id and the other just a name, so a snapshot has to build both kinds of
// selector: #name and input[name="email"]. The posted body lists the fields in this order.
const QByteArray kForm = R"html(<html><head><title>Form</title></head><body>
<form method="post" action="/submit">
<input id="name" name="name"><input name="email" placeholder="Mail">
<button type="submit">Send it</button></form></body></html>)html";

// The counts in the audit test come from here: one thrown error, one rejected promise, one image
// without a reply, and six links, of which four are "#", one is empty and one is a javascript:
// address. The throwing script stands on the second line, which the audit reports, so a line added
// above it breaks that test.
const QByteArray kBroken = R"html(<html><head><title>Broken</title></head><body>
<script>throw new Error('boom');</script>
<script>Promise.reject('nope');</script>
<img src="/missing.png">
<a href="#">one</a><a href="#">two</a><a href="">three</a><a href="#">four</a><a href="javascript:void(0)">five</a><a href="#">six</a>
</body></html>)html";

// A page whose own words read like a failure: reading it is no failed call.
const QByteArray kErrorWords = R"html(<html><head><title>Error 404 — not found</title></head><body>
<p>Error 404 — not found</p><button>Error report</button></body></html>)html";

// The click handler opens a window on /form. The panel test expects that address to load in the
// same page.
const QByteArray kPopup = R"html(<html><head><title>Popup</title></head><body>
<button id="open" onclick="window.open('/form')">Open</button></body></html>)html";

// The text of an operation's answer; the verdicts are checked where they are the point.
QString await(QCoro::Task<ToolResult> task)
{
    // waitFor runs a nested event loop until the task is done, so page reports and timers are
    // still delivered while the test stands here. The task is moved because it cannot be copied.
    return QCoro::waitFor(std::move(task)).text;
}

// The page, its history and the controller's state carry over from one test to the next. So a test
// opens the page it needs first, and one that swaps onShowBrowser or the controller's page puts it
// back before it ends.
class BrowserLive : public ::testing::Test {
protected:
    // Builds the objects in order of dependence: the server's replies, then the store holding an
    // address on that server, then the panel on that store. The panel loads the address as it is
    // created, so the replies and the address have to be there before it.
    static void SetUpTestSuite()
    {
        server = new FakeHttpServer();
        server->setReply(QStringLiteral("GET"), QStringLiteral("/form"), html(kForm));
        server->setReply(QStringLiteral("GET"), QStringLiteral("/broken"), html(kBroken));
        server->setReply(QStringLiteral("GET"), QStringLiteral("/popup"), html(kPopup));
        server->setReply(QStringLiteral("GET"), QStringLiteral("/error-words"), html(kErrorWords));
        server->setReply(QStringLiteral("POST"), QStringLiteral("/submit"), html("<title>Thanks</title>"));
        FakeHttpServer::Reply redirect;
        redirect.status = 302;
        // A relative target, so the address the page ends on differs from the one asked for, and
        // the redirect test can tell the two apart.
        redirect.headers = {{"Location", "/form"}};
        server->setReply(QStringLiteral("GET"), QStringLiteral("/redirect"), redirect);
        FakeHttpServer::Reply slow = html("<title>Slow</title>");
        // Longer than the limits of 0.3 s and 1.0 s that tests give this page, yet short enough
        // that its late report arrives while a test waits for it.
        slow.delay = std::chrono::milliseconds(1500);
        server->setReply(QStringLiteral("GET"), QStringLiteral("/slow"), slow);

        workspace = new WorkspaceStore();
        workspace->setBrowserURL(server->baseUrl() + QStringLiteral("/form"));
        view = new BrowserView(workspace);
        view->resize(900, 700);
        view->show();
        // Tests that put a lambda of their own in onShowBrowser call this again at their end to
        // get the application's hook back.
        BrowserWiring::installShowBrowser(*workspace);
        // Lets the panel's first load report before any test navigates. Otherwise that report
        // could fall into the wait of the first test's navigation.
        processEventsUntil([] { return BrowserController::shared().lastURL().endsWith(QLatin1String("/form")); });
    }

    // Takes things down in reverse: the hook first, as it was installed for this workspace, then
    // the panel, which was built on a pointer to the workspace, and the server last.
    static void TearDownTestSuite()
    {
        BrowserController::shared().onShowBrowser = nullptr;
        delete view;
        delete workspace;
        delete server;
    }

    static QString url(const char* path) { return server->baseUrl() + QLatin1String(path); }

    // Navigates with a limit of 15 seconds and gives back the answer's text, so a test can assert
    // "Loaded <address>" before it relies on the page.
    static QString open(const char* path) { return await(BrowserController::shared().navigate(url(path), 15)); }

    // Runs a program in the panel's page, passed explicitly, so the controller's current page
    // plays no part. A failure comes back as text starting with "error: ", which lets one string
    // comparison cover both outcomes.
    static QString evaluate(const QString& program)
    {
        const auto result = QCoro::waitFor(BrowserController::evaluateJS(program, view->page()));
        return result.text.value_or(QStringLiteral("error: ") + result.error);
    }

    // Raw pointers because their lifetime is the suite's: made in SetUpTestSuite and deleted in
    // TearDownTestSuite, in an order that static destruction would not give.
    static inline FakeHttpServer* server = nullptr;
    static inline WorkspaceStore* workspace = nullptr;
    static inline BrowserView* view = nullptr;
};

TEST_F(BrowserLive, NavigateReportsTheFinalAddressAfterARedirect)
{
    QStringList shown;
    // The lambda refers to a local list, so the application's hook has to be back before this test
    // returns.
    BrowserController::shared().onShowBrowser = [&shown](const QString& u) { shown << u; };
    EXPECT_EQ(open("/redirect"), QStringLiteral("Loaded ") + url("/form"));
    // The hook receives the address asked for, while the answer, lastURL, the store and the
    // address field all hold the one the redirect led to.
    EXPECT_EQ(shown, QStringList{url("/redirect")});
    EXPECT_EQ(BrowserController::shared().lastURL(), url("/form"));
    EXPECT_EQ(BrowserController::shared().lastNavigationError(), std::nullopt);
    EXPECT_EQ(workspace->browserURL(), url("/form"));
    EXPECT_EQ(view->addressField()->text(), url("/form"));

    // Space and newline are trimmed away, so this counts as empty and not as invalid.
    EXPECT_EQ(await(BrowserController::shared().navigate(QStringLiteral(" \n"), 5)), QStringLiteral("Error: empty URL"));
    EXPECT_EQ(await(BrowserController::shared().navigate(QStringLiteral("http://exa mple"), 5)),
              QStringLiteral("Error: invalid URL http://exa mple"));
    // Of the three navigations two reached the hook: the redirect and one of the two refused
    // addresses.
    EXPECT_EQ(shown.size(), 2);
    BrowserWiring::installShowBrowser(*workspace);
}

TEST_F(BrowserLive, WithoutAPageNavigateAsksForThePanelAndOthersAreNotReady)
{
    // A guarded pointer, which turns null if the page is destroyed, keeps the page while the
    // controller has none.
    QPointer<QWebEnginePage> page = view->page();
    BrowserController::shared().setWebView(nullptr);
    QString asked;
    BrowserController::shared().onShowBrowser = [&asked](const QString& u) { asked = u; };
    EXPECT_EQ(await(BrowserController::shared().navigate(QStringLiteral("example.test "), 5)),
              QStringLiteral("Error: browser not ready — click Browser in sidebar once, then retry"));
    EXPECT_EQ(asked, QStringLiteral("https://example.test"));
    EXPECT_EQ(await(BrowserController::shared().click(QStringLiteral("a"), {})), QStringLiteral("Error: browser not ready"));
    EXPECT_EQ(await(BrowserController::shared().snapshot()), QStringLiteral("Error: browser not ready"));
    // Unlike the other calls, this one still appends its workflow text after the error.
    EXPECT_TRUE(await(BrowserController::shared().suggestRepairs())
                    .startsWith(QStringLiteral("Error: browser not ready\n\n══ REPAIR WORKFLOW")));
    BrowserController::shared().setWebView(page);
    BrowserWiring::installShowBrowser(*workspace);
}

TEST_F(BrowserLive, ALoadThatOutlastsTheLimitTimesOutAndStillReportsLater)
{
    // The limit of 0.3 s runs out well before the 1.5 s reply. The message shows whole seconds, so
    // 0.3 reads as "0s".
    EXPECT_EQ(await(BrowserController::shared().navigate(url("/slow"), 0.3)),
              QStringLiteral("Error: page load timed out after 0s — try browser_snapshot anyway"));
    // Giving up the wait does not stop the load: the controller still takes its report. Waiting
    // for it here also keeps it from landing in the next test's navigation.
    EXPECT_TRUE(processEventsUntil([] { return BrowserController::shared().lastURL() == url("/slow"); }));
    EXPECT_FALSE(BrowserController::shared().isLoading());
}

TEST_F(BrowserLive, PageAnswersBecomeTextAndExceptionsBecomeErrors)
{
    // Pairs a program with the text its value becomes: true is "1", undefined and null are "ok",
    // and an array is written as JSON. A thrown exception takes the error branch of evaluate().
    const struct {
        const char* program;
        const char* text;
    } cases[] = {
        {"'x'", "x"}, {"1+1", "2"}, {"0.25", "0.25"}, {"true", "1"}, {"undefined", "ok"}, {"null", "ok"},
        {"[1,'a']", "[1,\"a\"]"}, {"(function(){throw new TypeError('bad')})()", "error: TypeError: bad"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(evaluate(QString::fromUtf8(c.program)), QString::fromUtf8(c.text)) << c.program;
}

TEST_F(BrowserLive, ASecondNavigationTakesOverTheWait)
{
    // A QCoro task starts running when it is called, not when it is awaited, so the first
    // navigation is already waiting when the second begins.
    QCoro::Task<ToolResult> first = BrowserController::shared().navigate(url("/slow"), 1.0);
    QCoro::Task<ToolResult> second = BrowserController::shared().navigate(url("/form"), 15);
    EXPECT_EQ(await(std::move(second)), QStringLiteral("Loaded ") + url("/form"));
    // The load of /form does not complete the first call with an address it never asked for. That
    // call ends by its own limit of one second.
    EXPECT_EQ(await(std::move(first)), QStringLiteral("Error: page load timed out after 1s — try browser_snapshot anyway"));
}

TEST_F(BrowserLive, AFreshPanelReplaysRaisedCountersAndAClosedOneIsNotReady)
{
    WorkspaceStore other;
    other.setBrowserURL(url("/form"));
    // Three raises before any panel exists. The panel made below has to treat them as one pending
    // request and settle it.
    for (int i = 0; i < 3; ++i)
        other.requestBrowserNavigate();
    server->clearRequests();
    auto fresh = std::make_unique<BrowserView>(&other);
    // Creating a panel makes its page the controller's, which takes the controller away from the
    // suite's panel until the end of this test.
    EXPECT_EQ(BrowserController::shared().webView(), fresh->page());
    // Loaded at creation and again for the raised counter (the engine may fold the two
    // into one request); the counter is then settled and not replayed.
    EXPECT_TRUE(processEventsUntil([&fresh] { return fresh->page()->url().toString() == url("/form") && !BrowserController::shared().isLoading(); }));
    // The predicate is never true, so this is a fixed pause of 300 ms that lets any late request
    // arrive before the list is cleared.
    processEventsUntil([] { return false; }, std::chrono::milliseconds(300));
    server->clearRequests();
    // Sets the address it already has. If the old counter were still open, a load could follow,
    // and the request list would show it after the pause.
    other.setBrowserURL(url("/form"));
    processEventsUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_TRUE(server->requests(QStringLiteral("GET"), QStringLiteral("/form")).isEmpty());

    fresh.reset();
    // Destroying the panel leaves the controller without a page, not with a dangling pointer, so
    // the fill below gets an answer instead of a crash.
    EXPECT_EQ(BrowserController::shared().webView(), nullptr);
    EXPECT_EQ(await(BrowserController::shared().fill(QStringLiteral("#name"), QStringLiteral("x"))),
              QStringLiteral("Error: browser not ready"));
    // The suite's panel was alive all along but no longer known to the controller. Without this
    // line the tests that follow would find no page.
    BrowserController::shared().setWebView(view->page());
    BrowserController::shared().navigationFinished(url("/form"), std::nullopt);
}

TEST_F(BrowserLive, FormIsFilledAndPostedByClickAndByEnter)
{
    ASSERT_EQ(open("/form"), QStringLiteral("Loaded ") + url("/form"));
    const QString snapshot = await(BrowserController::shared().snapshot());
    EXPECT_TRUE(snapshot.startsWith(QStringLiteral("URL: ") + url("/form") + QStringLiteral("\nTitle: Form\n"))) << qPrintable(snapshot);
    EXPECT_TRUE(snapshot.contains(QStringLiteral("INPUTS (2) — use browser_fill with CSS selector:\n"
                                                 "  [1] #name — text placeholder= name=name\n"
                                                 "  [2] input[name=\"email\"] — text placeholder=Mail name=email\n")))
        << qPrintable(snapshot);
    EXPECT_TRUE(snapshot.contains(QStringLiteral("CLICKABLE (1) — use browser_click with text or selector:\n"
                                                 "  [1] \"Send it\" button\n")));

    // The quote, the backslash and the newline would each break a script string if they were not
    // escaped on the way into the page.
    EXPECT_EQ(await(BrowserController::shared().fill(QStringLiteral("#name"), QStringLiteral("O'Brien\\x\ny"))),
              QStringLiteral("filled #name"));
    EXPECT_EQ(await(BrowserController::shared().fill(QStringLiteral("#nope"), QStringLiteral("x"))),
              QStringLiteral("Error: input not found: #nope"));
    // An empty selector is a syntax error in querySelector, so the page throws and the answer
    // starts with "Error fill: ", unlike the valid #nope, which matches nothing.
    EXPECT_TRUE(await(BrowserController::shared().fill(QString(), QStringLiteral("x"))).startsWith(QStringLiteral("Error fill: ")));
    EXPECT_TRUE(await(BrowserController::shared().click(QStringLiteral("[["), QString())).startsWith(QStringLiteral("Error click: ")));
    // With both arguments empty, click answers "not found" and does not pass the empty selector on
    // to the page, which would have thrown.
    EXPECT_EQ(await(BrowserController::shared().click(QString(), QString())),
              QStringLiteral("Error: element not found (selector= text=)"));

    // The engine sends the form from this thread's event loop: wait by running it.
    // A navigation's wait ends at the next report of the page, so each test lets the
    // page's own loads settle before it navigates.
    auto posted = [] {
        // The request alone is not enough: the server sees it before the page has reported
        // /submit, and that report could end the wait of the next navigation.
        return !server->requests(QStringLiteral("POST"), QStringLiteral("/submit")).isEmpty()
            && BrowserController::shared().lastURL() == url("/submit");
    };
    server->clearRequests();
    // The text is matched without regard to case and as a part of the label, "SEND" against "Send
    // it", and the answer gives the label in lower case.
    EXPECT_EQ(await(BrowserController::shared().click(QString(), QStringLiteral("SEND"))), QStringLiteral("clicked: send it"));
    ASSERT_TRUE(processEventsUntil(posted));
    const auto sent = server->requests(QStringLiteral("POST"), QStringLiteral("/submit"));
    ASSERT_EQ(sent.size(), 1);
    // The value as the server got it: the quote is %27, the backslash %5C, and the newline has
    // become a space, written as +.
    EXPECT_TRUE(sent[0].body.startsWith("name=O%27Brien%5Cx+y&email=")) << sent[0].body.constData();

    // The page now shows the answer to the post, so the form is loaded again, with both fields
    // empty.
    ASSERT_EQ(open("/form"), QStringLiteral("Loaded ") + url("/form"));
    server->clearRequests();
    await(BrowserController::shared().fill(QStringLiteral("input[name=\"email\"]"), QStringLiteral("a@b.test")));
    // RETURN is taken as another name for Enter, and the answer uses the latter. The key sends the
    // form without a click on its button.
    EXPECT_EQ(await(BrowserController::shared().press(QStringLiteral("RETURN"))), QStringLiteral("pressed Enter"));
    ASSERT_TRUE(processEventsUntil(posted));
    // value(0) yields an empty entry when the list is empty, so a missing request fails the
    // comparison rather than indexing out of range. The name field is posted empty because the
    // form was reloaded.
    EXPECT_EQ(server->requests(QStringLiteral("POST"), QStringLiteral("/submit")).value(0).body, "name=&email=a%40b.test");
    EXPECT_EQ(await(BrowserController::shared().press(QStringLiteral("Space"))), QStringLiteral("unknown key Space"));
}

TEST_F(BrowserLive, ErrorLogAuditAndReports)
{
    ASSERT_EQ(open("/broken"), QStringLiteral("Loaded ") + url("/broken"));
    // The browser reports an unhandled rejection after the script has run, so the second entry may
    // come later than the load. Auditing before that would count one error.
    ASSERT_TRUE(processEventsUntil([] { return evaluate(QStringLiteral("String(window.__vodozevLog.length)")) == QLatin1String("2"); }));
    EXPECT_EQ(evaluate(QStringLiteral("window.__vodozevLog.map(function(e){return e.type;}).join(',')")),
              QStringLiteral("error,promise"));

    const QString audit = await(BrowserController::shared().auditPage());
    EXPECT_TRUE(audit.startsWith(QStringLiteral("🩺 PAGE AUDIT — ") + url("/broken") + QStringLiteral("\nTitle: Broken\n\nJS ERRORS (2):\n")))
        << qPrintable(audit);
    EXPECT_TRUE(audit.contains(QStringLiteral("boom @ line 2\n"))) << qPrintable(audit);
    // A rejection carries no line number, so a question mark stands in its place.
    EXPECT_TRUE(audit.contains(QStringLiteral("  • nope @ line ?\n")));
    EXPECT_TRUE(audit.contains(QStringLiteral("\nBROKEN IMAGES (1):\n  • ") + url("/missing.png") + "\n"));
    EXPECT_TRUE(audit.contains(QStringLiteral("\nSUSPICIOUS LINKS (6):\n")));
    EXPECT_TRUE(audit.contains(QStringLiteral("\nPERFORMANCE:\n  DOM ready: ")));
    EXPECT_TRUE(audit.contains(QStringLiteral("\nAUTO-FIX HINTS:\n  → Fix JS errors in .js files — use browser_inspect + read_file + edit_file\n"
                                              "  → Replace broken image src paths on server (Apache/nginx static root)\n")));
    EXPECT_TRUE(audit.endsWith(QStringLiteral("  → Fix empty # links in HTML templates\n")));
    // The page has loaded despite its script errors, so there is no navigation error to append.
    EXPECT_FALSE(await(BrowserController::shared().suggestRepairs()).contains(QStringLiteral("Navigation error")));

    // A reloaded document starts a log of its own.
    QSignalSpy reported(&BrowserController::shared(), &BrowserController::lastURLChanged);
    workspace->requestBrowserReload();
    // The address is the same after the reload, yet the signal is emitted, and once. The spy is
    // made before the request so that it cannot miss it.
    ASSERT_TRUE(processEventsUntil([&reported] { return reported.size() == 1; }));
    // Two entries again, not four: the log did not survive the reload.
    ASSERT_TRUE(processEventsUntil([] { return evaluate(QStringLiteral("String(window.__vodozevLog.length)")) == QLatin1String("2"); }));

    const QString query = await(BrowserController::shared().queryDOM(QStringLiteral("a[href='#']")));
    EXPECT_TRUE(query.startsWith(QStringLiteral("DOM query 'a[href='#']' on ") + url("/broken") + QStringLiteral("\n[{\"i\":0,\"tag\":\"A\"")))
        << qPrintable(query);
    // The controller passes an empty selector on and the page refuses it. The default of "*" seen
    // in the worker test belongs to the tool's handler.
    EXPECT_TRUE(await(BrowserController::shared().queryDOM(QString())).startsWith(QStringLiteral("Error query: ")));
    // The text "ONE" finds the root element and not the link, because the root contains the link's
    // text too. Hence the tag HTML and a box at 0,0.
    EXPECT_TRUE(await(BrowserController::shared().inspectElement(QString(), QStringLiteral("ONE")))
                    .startsWith(QStringLiteral("🔍 INSPECT — ") + url("/broken") + QStringLiteral("\nTag: HTML  ID:   Class: \nBox: x=0 y=0")));
    EXPECT_EQ(await(BrowserController::shared().inspectElement(QStringLiteral("#none"), QString())),
              QStringLiteral("Error: element not found"));
    const QString metrics = await(BrowserController::shared().measurePage());
    EXPECT_TRUE(metrics.startsWith(QStringLiteral("📐 Page metrics — ") + url("/broken") + QStringLiteral("\n{\"viewport\":{\"w\":")))
        << qPrintable(metrics);
}

// Serves a page over TLS with a certificate made on the spot and signed by itself, and expects the
// load to fail with the same text in the answer, in lastNavigationError and in the repair
// suggestions.
TEST_F(BrowserLive, APageWithAnUnverifiedCertificateIsRefused)
{
    QTemporaryDir dir;
    const QString cert = dir.filePath(QStringLiteral("cert.pem"));
    const QString key = dir.filePath(QStringLiteral("key.pem"));
    QProcess openssl;
    // Puts the error output of openssl into the same stream, so the assertion on its exit code can
    // print the reason.
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"),
                                {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                                 QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"), key,
                                 QStringLiteral("-out"), cert, QStringLiteral("-days"), QStringLiteral("1"),
                                 QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")});
    // Also false when the program cannot be started, so a machine without openssl fails here and
    // does not skip the test.
    ASSERT_TRUE(openssl.waitForFinished(30000));
    ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAll().constData();
    httplib::SSLServer tls(cert.toUtf8().constData(), key.toUtf8().constData());
    tls.Get("/", [](const httplib::Request&, httplib::Response& res) { res.set_content("<title>TLS</title>", "text/html"); });
    // Binding on this thread gives the port before the serving thread exists, so the address below
    // is known without any signalling between the two.
    const int port = tls.bind_to_any_port("127.0.0.1");
    std::thread serving([&tls] { tls.listen_after_bind(); });

    const QString address = QStringLiteral("https://127.0.0.1:%1/").arg(port);
    const QString result = await(BrowserController::shared().navigate(address, 15));
    // stop() ends the listening loop so that join() can return. The thread has to be joined before
    // it goes out of scope, since destroying a joinable std::thread terminates the process.
    tls.stop();
    serving.join();

    EXPECT_TRUE(result.startsWith(QStringLiteral("Load failed: "))) << qPrintable(result);
    EXPECT_EQ(BrowserController::shared().lastNavigationError(), result);
    EXPECT_TRUE(await(BrowserController::shared().suggestRepairs())
                    .endsWith(QStringLiteral("\n⚠ Navigation error: ") + result + QStringLiteral("\n")));
}

// Reports come through the queue: one of a load that ended before navigate() asked for
// its page (a reload the panel started) can arrive after, and must not end it with that
// load's address.
TEST_F(BrowserLive, NavigateIsNotEndedByTheReportOfALoadThatEndedBeforeIt)
{
    ASSERT_EQ(open("/form"), QStringLiteral("Loaded ") + url("/form"));
    // A report numbered before the navigation asks, delivered after it did.
    const quint64 earlier = BrowserController::shared().takeReportNumber();
    // Queued, so it is not run here but when open() enters the event loop, at which time the
    // navigation is already waiting.
    QMetaObject::invokeMethod(
        &BrowserController::shared(),
        [earlier] { BrowserController::shared().navigationFinished(url("/form"), std::nullopt, earlier); },
        Qt::QueuedConnection);
    // If the old report were accepted, the answer would be "Loaded" with the address of /form.
    EXPECT_EQ(open("/popup"), QStringLiteral("Loaded ") + url("/popup"));
    EXPECT_EQ(BrowserController::shared().lastURL(), url("/popup"));
}

TEST_F(BrowserLive, PanelActsOnceOnEachRaisedCounterAndKeepsNewWindowsInThePage)
{
    ASSERT_EQ(open("/form"), QStringLiteral("Loaded ") + url("/form"));
    auto gets = [] { return server->requests(QStringLiteral("GET"), QStringLiteral("/form")).size(); };

    // Go with the unchanged address loads it again.
    server->clearRequests();
    view->goButton()->click();
    // Waits for the end of the load as well as the request, so that its report does not reach into
    // the next step.
    ASSERT_TRUE(processEventsUntil([&] { return gets() == 1 && !BrowserController::shared().isLoading(); }));

    // Two raises before the panel updates: one reload.
    server->clearRequests();
    workspace->requestBrowserReload();
    workspace->requestBrowserReload();
    // Any reload the panel starts, it starts before the page it reloads has loaded.
    ASSERT_TRUE(processEventsUntil([&] { return gets() >= 1 && !BrowserController::shared().isLoading(); }));
    EXPECT_EQ(gets(), 1);

    // Typing changes the bound address and loads nothing.
    server->clearRequests();
    // keyClicks types into what the field already holds, so it is emptied first.
    view->addressField()->setText(QString());
    QTest::keyClicks(view->addressField(), QStringLiteral("127.0.0.1:1/typed"));
    EXPECT_EQ(workspace->browserURL(), QStringLiteral("127.0.0.1:1/typed"));
    workspace->setBrowserURL(url("/form"));

    ASSERT_EQ(open("/popup"), QStringLiteral("Loaded ") + url("/popup"));
    EXPECT_TRUE(workspace->browserCanGoBack());
    EXPECT_TRUE(view->backButton()->isEnabled());
    // The click is answered at once. The load it causes is reported later and has to be waited
    // for.
    EXPECT_EQ(await(BrowserController::shared().click(QStringLiteral("#open"), QString())),
              QStringLiteral("clicked selector: #open"));
    EXPECT_TRUE(processEventsUntil([] { return BrowserController::shared().lastURL() == url("/form"); }));
    EXPECT_EQ(view->page()->url().toString(), url("/form"));

    workspace->requestBrowserGoBack();
    // Going back arrives at /popup because the window opened by the click was loaded as a new
    // entry in this page's own history. The same step makes forward available.
    EXPECT_TRUE(processEventsUntil([] { return BrowserController::shared().lastURL() == url("/popup"); }));
    EXPECT_TRUE(workspace->browserCanGoForward());
    EXPECT_TRUE(view->forwardButton()->isEnabled());
}

// Each call through the tool's own handler on a worker, as the dispatcher runs it: the
// verdict is the controller's, whatever the text says.
TEST_F(BrowserLive, TheVerdictIsWhereTheFailureHappenedNotInTheWords)
{
    ASSERT_EQ(open("/form"), QStringLiteral("Loaded ") + url("/form"));
    // Runs a tool's handler on a pool thread while this thread keeps processing events. Blocking
    // on the future instead would deadlock, since the handler waits for work done on the main
    // thread. After 30 seconds it gives a failure of its own.
    auto handle = [](QLatin1StringView tool, const QVariantMap& args, const CancelToken* cancel = nullptr) {
        const ToolExecutor::ToolHandler handler = ToolExecutor::browserToolHandler(QString(tool));
        // Arguments are copied into the worker, but the cancel token is passed as a bare pointer,
        // so the token has to outlive the call.
        QFuture<ToolResult> future = QtConcurrent::run([handler, tool, args, cancel] {
            ToolExecutor::ToolCall call;
            call.name = QString(tool);
            call.args = args;
            call.cancel = cancel;
            return handler(call);
        });
        processEventsUntil([&future] { return future.isFinished(); }, std::chrono::seconds(30));
        return future.isFinished() ? future.result() : ToolResult::failure(QStringLiteral("(still running)"));
    };
    const CancelToken stopped;
    // Cancelled before the call that uses it starts, so that call has to give up its half-second
    // wait early.
    stopped.cancel();
    // A closed panel: the controller holds no page.
    auto withoutPage = [&handle](QLatin1StringView tool) {
        // The page is away just for the length of one call: handle() returns when the worker is
        // done, and the page is put back before the result is looked at.
        QPointer<QWebEnginePage> page = view->page();
        BrowserController::shared().setWebView(nullptr);
        const ToolResult result = handle(tool, {}, nullptr);
        BrowserController::shared().setWebView(page);
        return result;
    };
    QPointer<QWebEnginePage> page = view->page();

    // The rows run in order and build on each other: the first loads /error-words, and the reading
    // and clicking rows after it work on that page. A row added in between must not leave it.
    const struct {
        const char* what;
        std::function<ToolResult()> call;
        bool ok;
        QString text; // the answer's start
    } cases[] = {
        {"a page saying Error loads",
         [&] { return handle(BrowserTools::browserNavigate, {{"url", url("/error-words")}}); }, true,
         QStringLiteral("Loaded ") + url("/error-words")},
        {"and reads", [&] { return handle(BrowserTools::browserSnapshot, {}); }, true,
         QStringLiteral("URL: ") + url("/error-words") + QStringLiteral("\nTitle: Error 404 — not found\n")},
        {"its button saying Error is clicked", [&] { return handle(BrowserTools::browserClick, {{"text", "error report"}}); },
         true, QStringLiteral("clicked: error report")},
        {"an unknown key is only reported", [&] { return handle(BrowserTools::browserPress, {{"key", "Space"}}); }, true,
         QStringLiteral("unknown key Space")},
        {"no element to click", [&] { return handle(BrowserTools::browserClick, {{"text", "nothing like it"}}); }, false,
         QStringLiteral("Error: element not found (selector= text=nothing like it)")},
        {"no input to fill", [&] { return handle(BrowserTools::browserFill, {{"selector", "#nope"}, {"value", "x"}}); },
         false, QStringLiteral("Error: input not found: #nope")},
        {"a selector the page refuses", [&] { return handle(BrowserTools::browserFill, {{"value", "x"}}); }, false,
         QStringLiteral("Error fill: ")},
        {"no element to inspect", [&] { return handle(BrowserTools::browserInspect, {{"selector", "#none"}}); }, false,
         QStringLiteral("Error: element not found")},
        {"a query the page refuses", [&] { return handle(BrowserTools::browserQuery, {{"selector", "[["}}); }, false,
         QStringLiteral("Error query: ")},
        {"an empty address", [&] { return handle(BrowserTools::browserNavigate, {{"url", " "}}); }, false,
         QStringLiteral("Error: empty URL")},
        {"an invalid address", [&] { return handle(BrowserTools::browserNavigate, {{"url", "http://exa mple"}}); }, false,
         QStringLiteral("Error: invalid URL http://exa mple")},
        {"a refused load", [&] { return handle(BrowserTools::browserNavigate, {{"url", "http://127.0.0.1:1/"}}); }, false,
         QStringLiteral("Load failed: ")},
        {"a load past its limit", [] { return QCoro::waitFor(BrowserController::shared().navigate(url("/slow"), 0.3)); },
         false, QStringLiteral("Error: page load timed out after 0s")},
        {"a stopped call", [&] { return handle(BrowserTools::browserWait, {{"seconds", 0.5}}, &stopped); }, false,
         QStringLiteral("Error: cancelled")},
        {"a call on the main thread", [] { return ToolExecutor::browserToolHandler(QString(BrowserTools::browserWait))({}); },
         false, QStringLiteral("Error: browser tools run on a worker thread, not on the main thread")},
        {"no page to read", [&] { return withoutPage(BrowserTools::browserSnapshot); }, false,
         QStringLiteral("Error: browser not ready")},
        {"no page to audit, with the workflow", [&] { return withoutPage(BrowserTools::browserFixSuggest); }, false,
         QStringLiteral("Error: browser not ready\n\n══ REPAIR WORKFLOW")},
    };
    for (const auto& c : cases) {
        const ToolResult result = c.call();
        EXPECT_EQ(result.ok, c.ok) << c.what << ": " << qPrintable(result.text);
        // A comparison of the start is enough, as some answers go on with text from the engine or
        // with the whole workflow.
        EXPECT_TRUE(result.text.startsWith(c.text)) << c.what << ": " << qPrintable(result.text);
    }
    // The late report of the load that outlasted its limit settles before the next test, and
    // so does the stopped call's wait, which goes on on the main thread for its half second.
    EXPECT_TRUE(processEventsUntil([] { return BrowserController::shared().lastURL() == url("/slow"); }));
    QElapsedTimer sinceTheCalls;
    sinceTheCalls.start();
    // One second covers the stopped call's remaining half second with room to spare.
    processEventsUntil([&sinceTheCalls] { return sinceTheCalls.elapsed() >= 1000; });
}

TEST_F(BrowserLive, ToolsRunOnAWorkerAndWaitForTheMainThread)
{
    TestHome home;
    // ToolExecutor::run takes a tool by its name, so the browser handlers have to be in the shared
    // registry before the first call.
    ToolExecutor::registerBrowserToolHandlers(ToolRegistry::shared());
    // Like the helper in the test above, but through the dispatcher, which gives back the text
    // without a verdict. This thread has to keep processing events here too.
    auto call = [](const QString& name, const QVariantMap& args) {
        QFuture<QString> future = QtConcurrent::run([name, args] { return ToolExecutor::run(name, args, std::nullopt); });
        processEventsUntil([&future] { return future.isFinished(); }, std::chrono::seconds(30));
        return future.isFinished() ? future.result() : QStringLiteral("(still running)");
    };

    EXPECT_EQ(call(QStringLiteral("browser_open"), {{"url", url("/broken")}}), QStringLiteral("Loaded ") + url("/broken"));
    // Without a selector the handler queries "*", so the call succeeds where the controller's own
    // queryDOM refuses an empty one.
    EXPECT_TRUE(call(QStringLiteral("browser_dom_query"), {}).startsWith(QStringLiteral("DOM query '*' on ")));
    // The time reported is not simply the argument: 1.5 gives an answer starting with 2, and 0
    // gives 0.5. The second call also shows that a number passed as a string is accepted.
    EXPECT_EQ(call(QStringLiteral("browser_wait"), {{"seconds", 1.5}}).left(9), QStringLiteral("Waited 2."));
    EXPECT_EQ(call(QStringLiteral("browser_wait"), {{"seconds", "0"}}),
              QStringLiteral("Waited 0.5s — current URL: ") + url("/broken"));
    EXPECT_TRUE(call(QStringLiteral("browser_repair_audit"), {}).contains(QStringLiteral("══ REPAIR WORKFLOW")));

    // From here on the switch is off, and the tools refuse before they touch the page. Their
    // messages differ in the hint they add, so each is compared in full.
    UserDefaults::standard().setBool(QStringLiteral("ws.browserAutoRun"), false);
    EXPECT_EQ(call(QStringLiteral("browser_snapshot"), {}),
              QStringLiteral("Error: Browser automation disabled — Settings → Tools & MCPs"));
    EXPECT_EQ(call(QStringLiteral("browser_click"), {{"text", "x"}}), QStringLiteral("Error: Browser automation disabled"));
    EXPECT_EQ(call(QStringLiteral("browser_navigate"), {{"url", url("/form")}}),
              QStringLiteral("Error: Browser automation disabled — enable in Settings → Tools & MCPs"));
    // Local paths are opened with the system whatever the switch says.
    EXPECT_EQ(call(QStringLiteral("browser_navigate"), {{"url", "/a"}}),
              QStringLiteral("Error: refusing to open unsafe path — /a"));
    // The scheme is recognised in capitals as well. The file does not exist, and the answer is an
    // empty text.
    EXPECT_EQ(call(QStringLiteral("browser_navigate"), {{"url", "FILE:///no/such/place.html"}}), QString());
}

} // namespace
