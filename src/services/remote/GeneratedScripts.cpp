#include "services/remote/GeneratedScripts.h"

#include "platform/PathText.h"
#include "platform/Utf8File.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

namespace GeneratedScripts {

namespace {

const char kMockServer[] = R"py(#!/usr/bin/env python3
"""Mock server: serves duplicate API responses on the local network."""
from http.server import HTTPServer, BaseHTTPRequestHandler
import json
import os

ROUTES_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "routes.json")
with open(ROUTES_FILE, encoding="utf-8") as routes:
    ROUTES = json.load(routes)
PORT = %1


class Handler(BaseHTTPRequestHandler):
    def do_GET(self):
        self.answer()

    def do_POST(self):
        self.answer()

    def answer(self):
        if self.path in ROUTES:
            body = ROUTES[self.path]
        else:
            body = {"echo": self.path, "method": self.command}
        data = json.dumps(body).encode("utf-8")
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Access-Control-Allow-Origin", "*")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def log_message(self, format, *args):
        pass


if __name__ == "__main__":
    print("Mock server http://0.0.0.0:%d — Ctrl+C stop" % PORT, flush=True)
    HTTPServer(("0.0.0.0", PORT), Handler).serve_forever()
)py";

const char kWebSpider[] = R"py(#!/usr/bin/env python3
"""Simple site spider — same-origin links only."""
from html.parser import HTMLParser
from urllib.parse import urljoin, urlparse
from urllib.request import Request, urlopen

START = %1
MAX = %2


class LinkParser(HTMLParser):
    def __init__(self):
        super().__init__()
        self.links = []

    def handle_starttag(self, tag, attrs):
        if tag == "a":
            for name, value in attrs:
                if name == "href" and value:
                    self.links.append(value)


def crawl():
    queue = [START]
    seen = set()
    origin = urlparse(START).netloc
    while queue and len(seen) < MAX:
        url = queue.pop(0)
        if url in seen:
            continue
        seen.add(url)
        try:
            request = Request(url, headers={"User-Agent": "DUZIVESpider/1.0"})
            with urlopen(request, timeout=10) as response:
                body = response.read().decode("utf-8", errors="ignore")
                print("OK", response.status, url, "(%d bytes)" % len(body), flush=True)
            parser = LinkParser()
            parser.feed(body)
            for link in parser.links:
                absolute = urljoin(url, link)
                if urlparse(absolute).netloc == origin and absolute not in seen:
                    queue.append(absolute)
        except Exception as error:
            print("ERR", url, ":", error, flush=True)
    print()
    print("Crawled", len(seen), "pages")


if __name__ == "__main__":
    crawl()
)py";

// A JSON string literal is a valid Python string literal with every quote, backslash and
// control character escaped.
QString pythonStringLiteral(const QString& text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

} // namespace

QString folderName(const QString& name, const QString& fallback)
{
    QString folder = name;
    folder.remove(QLatin1Char(' '));
    folder.replace(QLatin1Char('/'), QLatin1Char('-'));
    folder.replace(QLatin1Char('\\'), QLatin1Char('-'));
    while (folder.startsWith(QLatin1Char('.')))
        folder.remove(0, 1);
    return folder.isEmpty() ? fallback : folder;
}

QString mockServer(int port)
{
    return QString::fromUtf8(kMockServer).arg(port);
}

QString webSpider(const QString& startURL, int maxPages)
{
    return QString::fromUtf8(kWebSpider).arg(pythonStringLiteral(startURL), QString::number(maxPages));
}

std::optional<QString> write(const QString& folder, const QString& fileName, const QString& text, bool executable)
{
    if (!QDir().mkpath(folder))
        return QStringLiteral("Error: could not create ") + folder;
    const QString path = PathText::join(folder, fileName);
    if (const std::optional<QString> error = Utf8File::writeAtomically(path, text))
        return QStringLiteral("Error writing ") + path + QStringLiteral(": ") + *error;
    if (executable)
        QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
    return std::nullopt;
}

bool isHttpUrl(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
        && !url.host().isEmpty();
}

} // namespace GeneratedScripts
