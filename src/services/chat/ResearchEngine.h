#pragma once

#include "models/ModelProfile.h"
#include "platform/CancelToken.h"
#include "services/foundation/BuildRequestKeywords.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QObject;

// Research before an ambitious build: the keyword test that decides it, and the research
// pass itself, which asks no model. It infers a coarse category from the request, asks
// the category's fixed search queries one after the other and composes a Markdown
// report (summary, decision, implementation plan) from what came back.
namespace ResearchEngine {

// The keyword test that decides research first; it lives with the other build-request
// keywords, below request understanding, which asks it too.
using BuildRequestKeywords::looksLikeAmbitiousBuildRequest;

struct SearchHit {
    QString query; // the query that found it, as sent
    QString title;
    QString snippet; // may be empty
    QString url;     // may be empty (a built-in hit)
    bool operator==(const SearchHit&) const = default;
};

struct Result {
    QString category;     // "web_browser", "game_engine", "ide", "security", "audio_tuner" or "app"
    QList<SearchHit> hits; // in the order collected, each address once
    QString markdown;     // "## Research Summary", "## Analysis & Decision", "## Implementation Plan"
};

// Where one query's hits come from. Blocking (it runs on the work pool), it ends early
// when `cancel` is set; an empty list lets the run fall back to the built-in hits.
using SearchSource = std::function<QList<SearchHit>(const QString& query, const CancelToken& cancel)>;
// The process-wide source the runs ask (held in the ServiceRegistry); none (the default)
// means built-in hits only. Tests hand in their own; callable from any thread.
void setSearchSource(SearchSource source);

// The category of the lower-cased request, first match wins.
QString inferCategory(const QString& lower);
// The category's fixed list of queries, in the order they are asked; the request text
// does not enter them.
QStringList searchQueries(const QString& prompt, const QString& category);
// What a query gets when no source answers: three browser hits for a query about a
// browser or a web view, else one architecture hit.
QList<SearchHit> fallbackHits(const QString& query);
// The report of a category and its collected hits.
QString buildMarkdown(const QString& category, const QList<SearchHit>& hits);

// The whole pass, blocking: every query in turn until 48 hits are collected; never
// fails. A cancelled pass skips the remaining searches and still gives its report.
Result research(const QString& prompt, const CancelToken& cancel = CancelToken());
// research() on the work pool, for a coroutine on `context`'s thread. The profile is
// accepted for the callers' sake and not used: the pass asks no model.
QCoro::Task<Result> run(QObject* context, QString prompt, ModelProfile profile, CancelToken cancel = CancelToken());

} // namespace ResearchEngine
