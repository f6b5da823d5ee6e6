#pragma once

#include <QString>

// The programs the built-in browser evaluates in a page. Each is one function invoked
// at once (or one expression) that yields a text; every argument is escaped with
// escapeForJS() and placed between single quotes. A program that cannot do what it was
// asked (no such element) yields {failure: its words} instead, so that
// the verdict never hangs on what a page's text says.
namespace BrowserScripts {

// Backslash and single quote escaped; line feed and carriage return become spaces.
QString escapeForJS(const QString& text);

// Injected at document creation into every frame: keeps the page's script errors and
// unhandled promise rejections in `window.__vodozevLog`.
QString errorCaptureSource();

QString click(const QString& selector, const QString& text);
QString fill(const QString& selector, const QString& value);
// The program for a key name (any case); an unknown name yields "unknown key " + name.
QString press(const QString& key);

// Programs that answer with a JSON text.
QString snapshot();
QString inspect(const QString& selector, const QString& text);
QString query(const QString& selector);
QString measure();
QString audit();

// Wraps a program so that an exception comes back as a value instead of being lost:
// the page answers {t:'ok', v: result} or {t:'err', m: description}.
QString guarded(const QString& program);

} // namespace BrowserScripts
