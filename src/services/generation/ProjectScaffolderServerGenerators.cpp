// The generators of projects that build and run on Linux too: the FastAPI server, the
// CMake program, the Arduino sketch, the static page and the deploy scripts.

#include "services/generation/ProjectScaffolderGenerators.h"

#include "platform/Shell.h"

namespace ProjectScaffolder {

namespace {

QString serverHtmlText(const QString& text)
{
    return text.toHtmlEscaped();
}

} // namespace

ProjectFileSet fastapiServer(const QString& display, bool admin)
{
    QString main = fillTemplate(R"~(from fastapi import FastAPI
from fastapi.responses import HTMLResponse

APP_TITLE = __TITLE__

app = FastAPI(title=APP_TITLE)


# The service's name and state, for a first look in the browser.
@app.get("/")
def root():
    return {"app": APP_TITLE, "status": "ok"}


# Liveness probe for deploy scripts and monitors.
@app.get("/health")
def health():
    return {"healthy": True}
)~",
                                {{"__TITLE__", doubleQuoted(display)}});
    if (admin)
        main += fillTemplate(R"~(

# The admin page; its routes grow here.
@app.get("/admin", response_class=HTMLResponse)
def admin():
    return """<!DOCTYPE html>
<html lang="en">
<head><meta charset="utf-8"><title>__HTML__ Admin</title>
<style>body{background:#0a0a0f;color:#eee;font-family:system-ui,sans-serif;padding:2rem}
.card{background:#16161f;border-radius:12px;padding:1.5rem;max-width:640px;margin:auto}</style>
</head>
<body><div class="card"><h1>__HTML__</h1><p>Admin panel — extend routes in app/main.py</p></div></body>
</html>"""
)~",
                             {{"__HTML__", serverHtmlText(display)}});
    return {
        {QStringLiteral("requirements.txt"), QStringLiteral("fastapi\nuvicorn[standard]\npython-multipart\n")},
        {QStringLiteral("app/main.py"), main},
        {QStringLiteral("deploy.sh"), QStringLiteral("#!/usr/bin/env bash\nset -euo pipefail\n"
                                                     "cd \"$(dirname \"$0\")\"\n"
                                                     "pip install -r requirements.txt\n"
                                                     "uvicorn app.main:app --host 0.0.0.0 --port 8000\n")},
        {QStringLiteral("README.md"),
         QStringLiteral("# ") + display + QStringLiteral("\n\nFastAPI server — `bash deploy.sh`\n")},
    };
}

ProjectFile droneDriveRoute()
{
    return {QStringLiteral("app/routes/drive.py"), QStringLiteral(R"~(from fastapi import APIRouter

router = APIRouter(prefix="/api")


@router.post("/drive")
def drive(throttle: float = 0):
    return {"throttle": throttle, "status": "ok"}
)~")};
}

ProjectFileSet cppCMake(const QString& name)
{
    return {
        {QStringLiteral("CMakeLists.txt"), fillTemplate(R"~(cmake_minimum_required(VERSION 3.16)
project(__NAME__ CXX)

set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)

add_executable(__NAME__ src/main.cpp)
)~",
                                                        {{"__NAME__", name}})},
        {QStringLiteral("src/main.cpp"), fillTemplate(R"~(#include <iostream>

int main()
{
    std::cout << "__NAME__ — built with DUZIVE Studio" << std::endl;
    return 0;
}
)~",
                                                      {{"__NAME__", escapedForDoubleQuotes(name)}})},
        {QStringLiteral("build.sh"), fillTemplate(R"~(#!/usr/bin/env bash
set -euo pipefail
cd "$(dirname "$0")"
cmake -B build -S .
cmake --build build
./build/__NAME__
)~",
                                                  {{"__NAME__", name}})},
    };
}

ProjectFileSet arduinoSketch(const QString& name)
{
    return {{name + QStringLiteral(".ino"), fillTemplate(R"~(#include <Servo.h>

Servo servo;

void setup() {
  servo.attach(9);
  Serial.begin(9600);
  Serial.println("__NAME__ ready");
}

void loop() {
  for (int angle = 0; angle <= 180; angle++) {
    servo.write(angle);
    delay(15);
  }
}
)~",
                                                         {{"__NAME__", name}})}};
}

ProjectFileSet htmlSite(const QString& display)
{
    return {
        {QStringLiteral("index.html"), fillTemplate(R"~(<!DOCTYPE html>
<html lang="en">
<head>
  <meta charset="UTF-8">
  <meta name="viewport" content="width=device-width, initial-scale=1">
  <title>__TITLE__</title>
  <link rel="stylesheet" href="style.css">
</head>
<body>
  <main>
    <h1>__TITLE__</h1>
    <p>Built with DUZIVE Studio</p>
  </main>
  <script src="app.js"></script>
</body>
</html>
)~",
                                                    {{"__TITLE__", serverHtmlText(display)}})},
        {QStringLiteral("style.css"), QStringLiteral(R"~(body {
  background: #0a0a0f;
  color: #eee;
  font-family: system-ui, -apple-system, sans-serif;
  padding: 2rem;
  margin: 0;
}

main {
  max-width: 720px;
  margin: 0 auto;
}
)~")},
        {QStringLiteral("app.js"), QStringLiteral("console.log(") + doubleQuoted(display + QStringLiteral(" loaded"))
                                       + QStringLiteral(");\n")},
    };
}

ProjectFileSet shellDeploy(const QString& name, const QString& display)
{
    return {
        {QStringLiteral("deploy.sh"), fillTemplate(R"~(#!/usr/bin/env bash
set -euo pipefail
# Usage: bash deploy.sh user@host
TARGET="${1:-user@server}"
cd "$(dirname "$0")"
rsync -az --exclude node_modules --exclude .git ./ "$TARGET:/opt/__NAME__/"
ssh "$TARGET" "cd /opt/__NAME__ && bash install.sh"
echo "✅ Deploy complete"
)~",
                                                   {{"__NAME__", name}})},
        {QStringLiteral("install.sh"), fillTemplate(R"~(#!/usr/bin/env bash
set -euo pipefail
echo "Installing "__DISPLAY__" on the Linux server"
# Add this project's packages and service steps here (apt-get install, systemctl enable …).
)~",
                                                    {{"__DISPLAY__", Shell::quote(display)}})},
        {QStringLiteral("README.md"),
         QStringLiteral("# ") + display + QStringLiteral("\n\nUsage: `bash deploy.sh user@your-server`\n")},
    };
}

} // namespace ProjectScaffolder
