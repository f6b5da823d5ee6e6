/*
 * Turns the text that a page program answered into the report the model reads. The snapshot,
 * inspect and audit reports first try to read the answer as a JSON object; when that fails they
 * pass on the start of the raw text under the address, so an unexpected answer still gives a
 * report. Sections are built from lists and objects of the expected shape and left out otherwise.
 * Query and metrics answers go through unparsed, cut to length. Everything is derived from the
 * arguments, so the functions can be called in any order.
 */
#include "views/browser/BrowserReports.h"

#include "platform/Text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <cmath>

namespace BrowserReports {

namespace {

// Gives the callers one test for an unusable answer: none means they fall back to the raw text.
std::optional<QJsonObject> parseObject(const QString& text)
{
    // A syntax error yields a null document, so the isObject() test below turns away broken text,
    // empty text and a top-level array alike.
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

// The list when it is a non-empty list of objects only.
std::optional<QJsonArray> objectList(const QJsonValue& value)
{
    // An empty list counts as no list, so callers drop the whole section instead of printing a
    // heading with a zero.
    if (!value.isArray() || value.toArray().isEmpty())
        return std::nullopt;
    const QJsonArray list = value.toArray();
    // One entry of another type discards the whole list. Callers rely on this when they call
    // toObject() on entries without a check.
    for (const QJsonValue& entry : list) {
        if (!entry.isObject())
            return std::nullopt;
    }
    return list;
}

// Decides by type, not by content: a number, null or missing value gives the fallback, while an
// empty text is kept as it is.
QString textOr(const QJsonValue& value, const QString& fallback)
{
    return value.isString() ? value.toString() : fallback;
}

// Tells a missing measurement from a measured zero: an absent or null value reads "?", but 0 reads
// "0".
QString plainOrQuestion(const QJsonObject& object, const QString& key)
{
    return object.contains(key) && !object.value(key).isNull() ? plain(object.value(key)) : QStringLiteral("?");
}

// A quoted text of the attribute list: backslash and double quote escaped, control
// characters written as \n, \r and \t.
QString quotedText(const QString& text)
{
    // Works character by character in a single pass, so the backslashes it adds are not escaped
    // again. A text of a, double quote, b comes out with one backslash before the inner quote.
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\') + c;
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else if (c == QLatin1Char('\t'))
            out += QStringLiteral("\\t");
        else
            out += c;
    }
    return out + QLatin1Char('"');
}

// The attributes as a list of maps; none when the value is not a list of maps of texts.
std::optional<QString> attributeList(const QJsonValue& value)
{
    // Unlike objectList(), an empty list is accepted here and comes out as "[]", so an element
    // without attributes still gets its attribute line.
    if (!value.isArray())
        return std::nullopt;
    const QJsonArray list = value.toArray();
    QStringList rendered;
    // The loop runs over the whole list although 15 maps at most are rendered: a wrongly typed
    // entry after the fifteenth still makes the result none.
    for (const QJsonValue& entry : list) {
        if (!entry.isObject())
            return std::nullopt;
        const QJsonObject map = entry.toObject();
        QStringList pairs;
        // QJsonObject iterates in key order, so an attribute sent as {name: id, value: q} reads
        // ["name": "id", "value": "q"] whatever order the page wrote it in.
        for (auto it = map.begin(); it != map.end(); ++it) {
            if (!it.value().isString())
                return std::nullopt;
            if (rendered.size() < 15)
                pairs << quotedText(it.key()) + QStringLiteral(": ") + quotedText(it.value().toString());
        }
        if (rendered.size() < 15)
            rendered << QLatin1Char('[') + pairs.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    return QLatin1Char('[') + rendered.join(QStringLiteral(", ")) + QLatin1Char(']');
}

} // namespace

// Calls itself through mapRendering() for nested objects, so inner maps take the same bracketed
// form, while arrays stay compact JSON.
QString plain(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // Whole numbers go through qint64 to avoid a point or an exponent: 1200000 reads
        // "1200000", which the 'g' format could write as an exponent. The bound keeps the cast
        // within range and below 2^53, up to which a double holds every whole number exactly.
        if (std::isfinite(number) && std::trunc(number) == number && std::abs(number) < 9.0e15)
            return QString::number(static_cast<qint64>(number));
        // Fractions take the shortest digits that read back as the same double, so 0.1 stays
        // "0.1".
        return QString::number(number, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Object:
        return mapRendering(value.toObject());
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    // Null and undefined end here, which is why a field missing from the page's answer leaves a
    // blank in a report and not an error.
    default:
        return {};
    }
}

// Texts inside the map are written without quotes, and keys are not escaped: {color: red, zIndex:
// auto} becomes ["color": red, "zIndex": auto]. The form is for reading, not for parsing back. An
// empty object gives "[]".
QString mapRendering(const QJsonObject& object)
{
    QStringList entries;
    for (auto it = object.begin(); it != object.end(); ++it)
        entries << QLatin1Char('"') + it.key() + QStringLiteral("\": ") + plain(it.value());
    return QLatin1Char('[') + entries.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// The address the page reported about itself wins over the caller's address, which serves when the
// answer has no url text or cannot be parsed.
QString formatSnapshot(const QString& result, const QString& pageAddress)
{
    const auto object = parseObject(result);
    if (!object)
        return QStringLiteral("URL: ") + pageAddress + QStringLiteral("\n(raw page data unavailable)\n")
            + Text::prefix(result, 2000);

    QString out = QStringLiteral("URL: ") + textOr(object->value(QStringLiteral("url")), pageAddress)
        + QStringLiteral("\nTitle: ") + textOr(object->value(QStringLiteral("title")), QString()) + QLatin1Char('\n');

    // The heading counts the entries received, while the loop stops at 25. With 32 inputs it says
    // "INPUTS (32)" and lists numbers 1 to 25; the page program itself sends 40 at most.
    if (const auto inputs = objectList(object->value(QStringLiteral("inputs")))) {
        out += QStringLiteral("\nINPUTS (%1) — use browser_fill with CSS selector:\n").arg(inputs->size());
        for (qsizetype i = 0; i < inputs->size() && i < 25; ++i) {
            const QJsonObject input = inputs->at(i).toObject();
            // arg() is applied to the literal alone and the page's words are appended afterwards,
            // so a "%1" inside a hint or selector stays as written.
            out += QStringLiteral("  [%1] ").arg(i + 1) + textOr(input.value(QStringLiteral("selector")), QString())
                + QStringLiteral(" — ") + textOr(input.value(QStringLiteral("hint")), QString()) + QLatin1Char('\n');
        }
    }
    // Same scheme as the inputs, with 30 lines shown of the 50 entries the program may send.
    if (const auto buttons = objectList(object->value(QStringLiteral("buttons")))) {
        out += QStringLiteral("\nCLICKABLE (%1) — use browser_click with text or selector:\n").arg(buttons->size());
        for (qsizetype i = 0; i < buttons->size() && i < 30; ++i) {
            const QJsonObject button = buttons->at(i).toObject();
            out += QStringLiteral("  [%1] \"").arg(i + 1) + textOr(button.value(QStringLiteral("text")), QString())
                + QStringLiteral("\" ") + textOr(button.value(QStringLiteral("selector")), QString()) + QLatin1Char('\n');
        }
    }
    // The program sends up to 5000 characters and the report keeps 2500; an empty body drops the
    // section with its heading.
    const QString body = textOr(object->value(QStringLiteral("bodyText")), QString());
    if (!body.isEmpty())
        out += QStringLiteral("\nPAGE TEXT (first 2500 chars):\n") + Text::prefix(body, 2500) + QLatin1Char('\n');
    return out;
}

// Only an answer with an error text becomes a failure. An answer that is no JSON object is still a
// success, carrying its raw text.
ToolResult formatInspect(const QString& result, const QString& pageAddress, const QString& viewAddress)
{
    const auto object = parseObject(result);
    if (!object)
        return ToolResult::success(QStringLiteral("Inspect (") + viewAddress + QStringLiteral(")\n") + Text::prefix(result, 4000));
    // Must come before the report is built: an error answer has no tag, box or styles and would
    // otherwise read as an element with blank fields.
    const QJsonValue error = object->value(QStringLiteral("error"));
    if (error.isString())
        return ToolResult::failure(QStringLiteral("Error: ") + error.toString());

    QString out = QStringLiteral("🔍 INSPECT — ") + pageAddress + QLatin1Char('\n');
    out += QStringLiteral("Tag: ") + plain(object->value(QStringLiteral("tag"))) + QStringLiteral("  ID: ")
        + plain(object->value(QStringLiteral("id"))) + QStringLiteral("  Class: ")
        + plain(object->value(QStringLiteral("class"))) + QLatin1Char('\n');
    // The box, styles, HTML and attributes are tested one by one, so a missing or wrongly typed
    // part leaves out its own lines and the rest still appears.
    const QJsonValue box = object->value(QStringLiteral("box"));
    if (box.isObject()) {
        const QJsonObject b = box.toObject();
        out += QStringLiteral("Box: x=") + plain(b.value(QStringLiteral("x"))) + QStringLiteral(" y=")
            + plain(b.value(QStringLiteral("y"))) + QStringLiteral(" w=") + plain(b.value(QStringLiteral("w")))
            + QStringLiteral(" h=") + plain(b.value(QStringLiteral("h"))) + QStringLiteral(" px\n");
    }
    const QJsonValue styles = object->value(QStringLiteral("styles"));
    if (styles.isObject())
        out += QStringLiteral("Styles: ") + mapRendering(styles.toObject()) + QLatin1Char('\n');
    // This cuts the HTML a second time: the program sends up to 3000 characters and 1500 are
    // shown.
    const QJsonValue html = object->value(QStringLiteral("html"));
    if (html.isString())
        out += QStringLiteral("\nHTML (truncated):\n") + Text::prefix(html.toString(), 1500) + QLatin1Char('\n');
    if (const auto attributes = attributeList(object->value(QStringLiteral("attrs"))))
        out += QStringLiteral("\nAttributes: ") + *attributes + QLatin1Char('\n');
    return ToolResult::success(out);
}

QString formatAudit(const QString& result, const QString& viewAddress)
{
    const auto object = parseObject(result);
    if (!object)
        return QStringLiteral("Audit (") + viewAddress + QStringLiteral(")\n") + Text::prefix(result, 6000);

    // Goes through plain(), so numbers such as a duration print as well as texts, and a missing
    // key prints as nothing.
    auto field = [](const QJsonObject& entry, const char* key) { return plain(entry.value(QLatin1String(key))); };

    QString out = QStringLiteral("🩺 PAGE AUDIT — ") + textOr(object->value(QStringLiteral("url")), viewAddress)
        + QLatin1Char('\n');
    out += QStringLiteral("Title: ") + plain(object->value(QStringLiteral("title"))) + QStringLiteral("\n\n");

    // The one list whose absence is spelled out: a missing, empty or malformed list gives the
    // "none captured" line, so the reader sees that errors were looked for.
    if (const auto errors = objectList(object->value(QStringLiteral("jsErrors")))) {
        out += QStringLiteral("JS ERRORS (%1):\n").arg(errors->size());
        for (qsizetype i = 0; i < errors->size() && i < 15; ++i) {
            const QJsonObject entry = errors->at(i).toObject();
            // An entry without a message is shown as its whole map, so its other details are not
            // lost.
            const QString message = entry.contains(QStringLiteral("message"))
                ? plain(entry.value(QStringLiteral("message")))
                : mapRendering(entry);
            // Promise rejections are logged without a line number, so such an entry ends in "@
            // line ?".
            out += QStringLiteral("  • ") + message + QStringLiteral(" @ line ")
                + plainOrQuestion(entry, QStringLiteral("line")) + QLatin1Char('\n');
        }
    } else {
        out += QStringLiteral("JS ERRORS: none captured\n");
    }
    // This list and the next three sections appear only when they have content, so a page with
    // nothing to report yields a short audit.
    if (const auto images = objectList(object->value(QStringLiteral("brokenImages")))) {
        out += QStringLiteral("\nBROKEN IMAGES (%1):\n").arg(images->size());
        for (qsizetype i = 0; i < images->size() && i < 10; ++i)
            out += QStringLiteral("  • ") + field(images->at(i).toObject(), "src") + QLatin1Char('\n');
    }
    if (const auto links = objectList(object->value(QStringLiteral("badLinks")))) {
        out += QStringLiteral("\nSUSPICIOUS LINKS (%1):\n").arg(links->size());
        for (qsizetype i = 0; i < links->size() && i < 10; ++i) {
            const QJsonObject link = links->at(i).toObject();
            out += QStringLiteral("  • ") + field(link, "href") + QStringLiteral(" — ") + field(link, "text")
                + QLatin1Char('\n');
        }
    }
    // At most 15 resources are listed, while the heading counts all those received, 25 at most
    // from the audit program.
    if (const auto resources = objectList(object->value(QStringLiteral("failedResources")))) {
        out += QStringLiteral("\nFAILED RESOURCES (%1):\n").arg(resources->size());
        for (qsizetype i = 0; i < resources->size() && i < 15; ++i) {
            const QJsonObject resource = resources->at(i).toObject();
            out += QStringLiteral("  • [") + field(resource, "type") + QStringLiteral("] ") + field(resource, "name")
                + QStringLiteral(" duration=") + field(resource, "duration") + QLatin1Char('\n');
        }
    }
    // The program sends 0 when the browser has no navigation entry, so "0ms" can also mean that
    // nothing was measured; "?" appears when the key itself is missing or null.
    const QJsonValue performance = object->value(QStringLiteral("performance"));
    if (performance.isObject()) {
        const QJsonObject p = performance.toObject();
        out += QStringLiteral("\nPERFORMANCE:\n");
        out += QStringLiteral("  DOM ready: ") + plainOrQuestion(p, QStringLiteral("domContentLoaded")) + QStringLiteral("ms\n");
        out += QStringLiteral("  Load: ") + plainOrQuestion(p, QStringLiteral("loadEvent")) + QStringLiteral("ms\n");
        out += QStringLiteral("  Transfer: ") + plainOrQuestion(p, QStringLiteral("transferSize")) + QStringLiteral(" bytes\n");
    }
    const QJsonValue hints = object->value(QStringLiteral("fixHints"));
    if (hints.isArray() && !hints.toArray().isEmpty()) {
        // The hints are all or nothing: one entry that is not a text drops the section. They are
        // not capped, since the audit program adds at most four.
        bool allTexts = true;
        for (const QJsonValue& hint : hints.toArray())
            allTexts = allTexts && hint.isString();
        if (allTexts) {
            out += QStringLiteral("\nAUTO-FIX HINTS:\n");
            for (const QJsonValue& hint : hints.toArray())
                out += QStringLiteral("  → ") + hint.toString() + QLatin1Char('\n');
        }
    }
    return out;
}

// The answer is a JSON array, which parseObject() would turn away; it is handed over as JSON text,
// and a long one may be cut in the middle of an entry.
QString formatQuery(const QString& selector, const QString& result, const QString& pageAddress)
{
    return QStringLiteral("DOM query '") + selector + QStringLiteral("' on ") + pageAddress + QLatin1Char('\n')
        + Text::prefix(result, 12000);
}

// The metrics stay JSON text too, so a key added to the measuring program shows up here without a
// change.
QString formatMetrics(const QString& result, const QString& pageAddress)
{
    return QStringLiteral("📐 Page metrics — ") + pageAddress + QLatin1Char('\n') + Text::prefix(result, 8000);
}

// Appends to the finished audit text, so it works the same for a parsed report and for the raw
// fallback. The error line depends on whether an error is present, not on its wording.
QString withRepairWorkflow(const QString& auditText, const std::optional<QString>& navigationError)
{
    QString out = auditText;
    out += QStringLiteral("\n\n══ REPAIR WORKFLOW (Max mode) ══\n");
    out += QStringLiteral("1. browser_inspect broken selector → get exact HTML/CSS\n");
    out += QStringLiteral("2. read_file / search_files on server source (.html .js .py .sh)\n");
    out += QStringLiteral("3. edit_file fix (404 links, JS errors, CSS contrast, missing alt)\n");
    out += QStringLiteral("4. deploy_web_fix or ssh_run reload apache/nginx\n");
    out += QStringLiteral("5. browser_navigate + browser_audit again until clean\n");
    if (navigationError)
        out += QStringLiteral("\n⚠ Navigation error: ") + *navigationError + QLatin1Char('\n');
    return out;
}

} // namespace BrowserReports
