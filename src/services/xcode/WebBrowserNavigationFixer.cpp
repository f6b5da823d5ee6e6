/*
 * Patches two Swift files of a generated browser app by searching for known text, without parsing
 * Swift. apply() resolves the project folder and runs one fixer for each file, and both report
 * into a shared Outcome. A fixer reads its file, edits a copy in memory and writes only if it has
 * something to change, so a file that is missing, unreadable or already in order is left alone.
 * The final message is put together from the changes and failures gathered on the way.
 */
#include "services/xcode/WebBrowserNavigationFixer.h"

#include "platform/Utf8File.h"
#include "services/xcode/XcodeTools.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/projects/AppleProjectFolder.h"

#include <QFileInfo>
#include <QStringList>

namespace WebBrowserNavigationFixer {

namespace {

// The generated content view binds these two lines at exactly this depth; other
// indentation is left alone on purpose, the patch is textual.
const char kBackBindingLine[] = "                    canGoBack: $store.canGoBack,\n";
const char kForwardBindingLine[] = "                    canGoForward: $store.canGoForward,\n";
// Marks where the missing handler goes in. The space after didFail keeps it from matching
// didFailProvisionalNavigation.
const char kFailedNavigation[] = "func webView(_ webView: WKWebView, didFail navigation:";
// Relies on the project's coordinator having a parent with a store and a tabID, as the template's
// has, since the text is inserted without looking at the code around it.
const char kProvisionalFailureHandler[] =
    "        func webView(_ webView: WKWebView, didFailProvisionalNavigation navigation: WKNavigation!, "
    "withError error: Error) {\n"
    "            parent.store.updateTab(parent.tabID, isLoading: false)\n"
    "        }\n";

// Replaces the whole wrapper, so the project must supply what it uses: a BrowserStore with tabs,
// updateTab, normalizeURL, selectedTabID, addressBar and the two history flags. SwiftUI may call
// updateNSView often, and lastLoaded keeps those calls from loading the same address again. The
// flags are set in didFinish, a delegate call that comes outside the view update. The named
// raw-string delimiter lets the Swift code hold quotes and brackets unescaped.
const char kStableTemplate[] = R"swift(import SwiftUI
import WebKit

/// Hosts one tab's web view. The store is the single source of the back and forward
/// flags; the view never binds them, so a navigation cannot write into a view update.
struct WebViewRepresentable: NSViewRepresentable {
    @EnvironmentObject var store: BrowserStore
    let tabID: UUID
    var onCoordinatorReady: ((Coordinator) -> Void)? = nil

    func makeCoordinator() -> Coordinator {
        Coordinator(parent: self)
    }

    func makeNSView(context: Context) -> WKWebView {
        let configuration = WKWebViewConfiguration()
        configuration.defaultWebpagePreferences.allowsContentJavaScript = true
        let webView = WKWebView(frame: .zero, configuration: configuration)
        webView.navigationDelegate = context.coordinator
        webView.allowsBackForwardNavigationGestures = true
        context.coordinator.webView = webView
        context.coordinator.loadIfNeeded()
        onCoordinatorReady?(context.coordinator)
        return webView
    }

    func updateNSView(_ webView: WKWebView, context: Context) {
        context.coordinator.parent = self
        context.coordinator.loadIfNeeded()
    }

    final class Coordinator: NSObject, WKNavigationDelegate {
        var parent: WebViewRepresentable
        weak var webView: WKWebView?
        var lastLoaded: String?

        init(parent: WebViewRepresentable) {
            self.parent = parent
        }

        func loadIfNeeded() {
            guard let tab = parent.store.tabs.first(where: { $0.id == parent.tabID }) else { return }
            let target = BrowserStore.normalizeURL(tab.urlString)
            guard target != lastLoaded, let url = URL(string: target) else { return }
            lastLoaded = target
            webView?.load(URLRequest(url: url))
        }

        func webView(_ webView: WKWebView, decidePolicyFor navigationAction: WKNavigationAction,
                     decisionHandler: @escaping (WKNavigationActionPolicy) -> Void) {
            decisionHandler(.allow)
        }

        func webView(_ webView: WKWebView, didStartProvisionalNavigation navigation: WKNavigation!) {
            parent.store.updateTab(parent.tabID, isLoading: true)
        }

        func webView(_ webView: WKWebView, didFinish navigation: WKNavigation!) {
            let title = webView.title.flatMap { $0.isEmpty ? nil : $0 } ?? "Page"
            let address = webView.url?.absoluteString ?? ""
            parent.store.updateTab(parent.tabID, title: title, urlString: address, isLoading: false)
            if parent.store.selectedTabID == parent.tabID {
                parent.store.addressBar = address
            }
            parent.store.canGoBack = webView.canGoBack
            parent.store.canGoForward = webView.canGoForward
        }

        func webView(_ webView: WKWebView, didFail navigation: WKNavigation!, withError error: Error) {
            parent.store.updateTab(parent.tabID, isLoading: false)
        }

        func webView(_ webView: WKWebView, didFailProvisionalNavigation navigation: WKNavigation!,
                     withError error: Error) {
            parent.store.updateTab(parent.tabID, isLoading: false)
        }

        func goBack() { webView?.goBack() }
        func goForward() { webView?.goForward() }
        func reload() { webView?.reload() }
        func stop() { webView?.stopLoading() }
    }
}
)swift";

// What one run changed, and the writes that failed: a change whose file could not be
// written is not reported as made.
struct Outcome {
    QStringList changes;
    QStringList failures;

    // Takes the changes of one file together, because they reach the disk in one write: either all
    // of them are listed or none.
    void write(const QString& file, const QString& text, const QStringList& madeChanges)
    {
        // A returned value is the error text; an empty optional means the file was written.
        if (const std::optional<QString> error = Utf8File::writeAtomically(file, text)) {
            failures.append(QStringLiteral("Error writing ") + file + QStringLiteral(": ") + *error);
            return;
        }
        changes.append(madeChanges);
    }
};

void fixContentView(const QString& folder, Outcome& outcome)
{
    const std::optional<QString> file = findFile(QStringLiteral("ContentView.swift"), folder);
    // Without a file there is nothing to read, so a missing file and an unreadable one both end in
    // the quiet return below.
    const std::optional<QString> original = file ? Utf8File::read(*file) : std::nullopt;
    if (!original)
        return;
    QString text = *original;
    QStringList made;
    if (text.contains(QLatin1String("canGoBack: $store.canGoBack"))) {
        text.remove(QLatin1String(kBackBindingLine));
        text.remove(QLatin1String(kForwardBindingLine));
        made.append(QStringLiteral("ContentView: removed binding crash (canGoBack/canGoForward)"));
    }
    // SwiftUI builds a view anew when its id changes, so putting the address into the id makes a
    // new web view for a new address. The second test leaves alone a view that already uses
    // tab.urlString, and it also keeps a second run from changing the id again.
    if (text.contains(QLatin1String(".id(tab.id)")) && !text.contains(QLatin1String("tab.urlString"))) {
        // The doubled backslashes and escaped quotes come out in Swift as
        // .id("\(tab.id)-\(tab.urlString)").
        text.replace(QLatin1String(".id(tab.id)"), QLatin1String(".id(\"\\(tab.id)-\\(tab.urlString)\")"));
        made.append(QStringLiteral("ContentView: reload webview on URL change"));
    }
    // An unchanged file is not written, which leaves its modification time as it was.
    if (!made.isEmpty())
        outcome.write(*file, text, made);
}

void fixWebViewWrapper(const QString& folder, Outcome& outcome)
{
    const std::optional<QString> file = findFile(QStringLiteral("WebViewRepresentable.swift"), folder);
    const std::optional<QString> original = file ? Utf8File::read(*file) : std::nullopt;
    if (!original)
        return;
    // Tested first because the replacement covers the other repair too: the template already
    // handles provisional failures. Edits made by hand in the old wrapper do not survive it.
    if (original->contains(QLatin1String("@Binding var canGoBack"))) {
        outcome.write(*file, stableTemplate(),
                      {QStringLiteral("WebViewRepresentable: replace file with stable template (remove @Binding)")});
        return;
    }
    // A second handler with the same signature would not compile, so a file that mentions this one
    // is left as it is.
    if (original->contains(QLatin1String("didFailProvisionalNavigation")))
        return;
    // Without the didFail handler there is no known place inside the coordinator for the new one.
    const qsizetype at = original->indexOf(QLatin1String(kFailedNavigation));
    if (at < 0)
        return;
    QString text = *original;
    // The insertion point is the word func and not the start of its line. The new handler ends
    // with a line break, so the old one follows on a line of its own, and the uneven indentation
    // means nothing to Swift.
    text.insert(at, QLatin1String(kProvisionalFailureHandler));
    outcome.write(*file, text, {QStringLiteral("WebViewRepresentable: provisional navigation errors")});
}

} // namespace

ToolResult apply(const QString& path)
{
    const QString folder =
        AppleProjectFolder::resolveAppleProjectDirectory(WorkspaceBoundaryGuard::normalizeWorkspacePath(path));
    if (!QFileInfo(folder).isDir())
        return ToolResult::failure(QStringLiteral("Error: browser project not found at ") + path);
    Outcome outcome;
    // The fixers do not depend on each other: a failed write in the first does not stop the
    // second.
    fixContentView(folder, outcome);
    fixWebViewWrapper(folder, outcome);
    // With no changes this is a lone bullet, so both uses below first make sure the list is not
    // empty.
    const QString applied = QStringLiteral("\n• ") + outcome.changes.join(QStringLiteral("\n• "));
    // One failed write makes the whole result a failure, but the changes that did reach the disk
    // are still named, so the caller knows the project is no longer as it was.
    if (!outcome.failures.isEmpty())
        return ToolResult::failure(outcome.failures.join(QLatin1Char('\n'))
                                   + (outcome.changes.isEmpty() ? QString()
                                                                : QStringLiteral("\nChanged nonetheless:") + applied));
    if (outcome.changes.isEmpty())
        return ToolResult::success(QStringLiteral("✅ Browser project already stable — run build_project next"));
    return ToolResult::success(QStringLiteral("✅ Web browser fix applied:") + applied);
}

std::optional<QString> findFile(const QString& name, const QString& root)
{
    // Shares the search of the Xcode tools, so both repairs pick the same file when a name occurs
    // more than once.
    return XcodeTools::findSwiftFile(name, root);
}

QString stableTemplate()
{
    // Decoded as UTF-8, so the template may hold characters beyond ASCII.
    return QString::fromUtf8(kStableTemplate);
}

} // namespace WebBrowserNavigationFixer
