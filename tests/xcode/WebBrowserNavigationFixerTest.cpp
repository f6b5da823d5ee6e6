/*
 * Plants Swift sources in the fixture's project folder, runs WebBrowserNavigationFixer::apply on
 * it, and compares both the report text and the file left on disk character for character. A
 * second run on a repaired project has to report it as stable, which shows that a repair does not
 * trigger again on its own result. The last two tests cover the error path, where ok is false and
 * the text names the folder or file concerned.
 */
#include "files/ProjectFolderFixture.h"

#include "platform/Utf8File.h"
#include "services/xcode/WebBrowserNavigationFixer.h"

#include <QFile>
#include <QFileInfo>
#include <unistd.h>

namespace {

// The content view as models write it: both flags bound into the web view, the tab's
// view keyed by its id only.
const QByteArray kBoundContentView = "ForEach(store.tabs) { tab in\n"
                                     "                WebViewRepresentable(\n"
                                     "                    canGoBack: $store.canGoBack,\n"
                                     "                    canGoForward: $store.canGoForward,\n"
                                     "                    tabID: tab.id)\n"
                                     "                .id(tab.id)\n"
                                     "}\n";

// It has a didFail handler but neither a provisional handler nor @Binding. The absence of @Binding
// matters: with it the whole file would be replaced by the template instead of gaining one
// function.
const QByteArray kWrapperWithoutProvisional =
    "    class Coordinator: NSObject, WKNavigationDelegate {\n"
    "        func webView(_ webView: WKWebView, didFail navigation: WKNavigation!, withError error: Error) {\n"
    "            parent.store.updateTab(parent.tabID, isLoading: false)\n"
    "        }\n"
    "    }\n";

class WebBrowserNavigationFixerTest : public ProjectFolderFixture {
protected:
    QString read(const QString& relative) const { return Utf8File::read(at(relative)).value_or(QString()); }
};

} // namespace

TEST_F(WebBrowserNavigationFixerTest, bothContentViewRepairsInOrderWithOneWrite)
{
    put(at("Sources/Views/ContentView.swift"), kBoundContentView);
    EXPECT_EQ(WebBrowserNavigationFixer::apply(project).text,
              "✅ Web browser fix applied:\n• ContentView: removed binding crash (canGoBack/canGoForward)\n"
              "• ContentView: reload webview on URL change");
    // Both binding lines go together with their line ends, so no blank lines stay behind. The id
    // now changes with the address as well as with the tab, which makes SwiftUI build a new web
    // view when the address changes.
    EXPECT_EQ(read("Sources/Views/ContentView.swift"), "ForEach(store.tabs) { tab in\n"
                                                       "                WebViewRepresentable(\n"
                                                       "                    tabID: tab.id)\n"
                                                       "                .id(\"\\(tab.id)-\\(tab.urlString)\")\n"
                                                       "}\n");
    EXPECT_EQ(WebBrowserNavigationFixer::apply(project).text, "✅ Browser project already stable — run build_project next");
}

TEST_F(WebBrowserNavigationFixerTest, contentViewPatchesAreTextual)
{
    // Bindings at another depth stay, yet the change is listed; an id already keyed by the
    // address stays as it is.
    put(at("ContentView.swift"), "        canGoBack: $store.canGoBack,\n.id(tab.id) // tab.urlString\n");
    EXPECT_EQ(WebBrowserNavigationFixer::apply(project).text,
              "✅ Web browser fix applied:\n• ContentView: removed binding crash (canGoBack/canGoForward)");
    EXPECT_EQ(read("ContentView.swift"), "        canGoBack: $store.canGoBack,\n.id(tab.id) // tab.urlString\n");
}

TEST_F(WebBrowserNavigationFixerTest, aWrapperWithBindingsIsReplacedByTheStableTemplate)
{
    // The copy lies in a hidden folder, so this also pins that the search enters .build and finds
    // the wrapper by its file name. The text has a didFail handler too, yet the report lists just
    // the replacement.
    put(at(".build/copy/WebViewRepresentable.swift"), "@Binding var canGoBack: Bool\nfunc webView(_ webView: WKWebView, didFail navigation:");
    EXPECT_EQ(WebBrowserNavigationFixer::apply(project).text,
              "✅ Web browser fix applied:\n• WebViewRepresentable: replace file with stable template (remove @Binding)");
    const QString replaced = read(".build/copy/WebViewRepresentable.swift");
    EXPECT_EQ(replaced, WebBrowserNavigationFixer::stableTemplate());
    // The template has to be free of what triggers a repair: with @Binding inside, or without the
    // provisional handler, the second run below would not find a stable project.
    EXPECT_FALSE(replaced.contains("@Binding"));
    EXPECT_TRUE(replaced.contains("didFailProvisionalNavigation"));
    EXPECT_EQ(WebBrowserNavigationFixer::apply(project).text, "✅ Browser project already stable — run build_project next");
}

TEST_F(WebBrowserNavigationFixerTest, theProvisionalFailureHandlerGoesBeforeTheFailureHandler)
{
    put(at("Sources/WebViewRepresentable.swift"), kWrapperWithoutProvisional);
    EXPECT_EQ(WebBrowserNavigationFixer::apply(project).text,
              "✅ Web browser fix applied:\n• WebViewRepresentable: provisional navigation errors");
    // The new handler is inserted exactly where the old "func webView" began, after its 8 spaces
    // of indent. It brings 8 spaces of its own, so it starts at column 16, and the old handler
    // follows at column 0.
    EXPECT_EQ(read("Sources/WebViewRepresentable.swift"),
              "    class Coordinator: NSObject, WKNavigationDelegate {\n"
              "                func webView(_ webView: WKWebView, didFailProvisionalNavigation navigation: WKNavigation!, "
              "withError error: Error) {\n"
              "            parent.store.updateTab(parent.tabID, isLoading: false)\n"
              "        }\n"
              "func webView(_ webView: WKWebView, didFail navigation: WKNavigation!, withError error: Error) {\n"
              "            parent.store.updateTab(parent.tabID, isLoading: false)\n"
              "        }\n"
              "    }\n");

    // No failure handler to stand beside: the wrapper is left alone.
    put(at("Sources/WebViewRepresentable.swift"), "struct WebViewRepresentable {}\n");
    EXPECT_EQ(WebBrowserNavigationFixer::apply(project).text, "✅ Browser project already stable — run build_project next");
    EXPECT_EQ(read("Sources/WebViewRepresentable.swift"), "struct WebViewRepresentable {}\n");
}

TEST_F(WebBrowserNavigationFixerTest, aMissingFolderIsNamedAsGiven)
{
    // The error must repeat the path with its tilde as typed, not expanded to the home folder.
    const QString given = QStringLiteral("~/DUZIVE/Projects/NoSuchBrowser");
    const ToolResult missing = WebBrowserNavigationFixer::apply(given);
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.text, "Error: browser project not found at " + given);
}

TEST_F(WebBrowserNavigationFixerTest, aFailedWriteIsReportedNotListed)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "folder permissions do not stop the superuser";
    put(at("Sources/ContentView.swift"), kBoundContentView);
    // Without write permission on the folder the source can still be found and read, but nothing
    // can be created beside it. The file's own mode is untouched, so the test relies on the write
    // needing the folder.
    ASSERT_TRUE(QFile::setPermissions(at("Sources"), QFile::ReadOwner | QFile::ExeOwner));
    const ToolResult failed = WebBrowserNavigationFixer::apply(project);
    const QString& result = failed.text;
    // Restored before the checks, so that the folder is writable again whatever they find.
    QFile::setPermissions(at("Sources"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_FALSE(failed.ok);
    EXPECT_TRUE(result.startsWith("Error writing " + at("Sources/ContentView.swift") + ": ")) << result.toStdString();
    // A listed repair begins with "ContentView: ". The path in the error reads "ContentView.swift:
    // ", so it cannot match by accident.
    EXPECT_FALSE(result.contains("ContentView: ")) << result.toStdString();
    EXPECT_EQ(read("Sources/ContentView.swift").toUtf8(), kBoundContentView);
}
