/*
 * Checks a code search that cuts files into chunks, stores them with embedding vectors and ranks
 * them against a query, falling back to grep when no embedding can be had. Fake HTTP servers take
 * the place of Ollama and return simple vectors, so scores can be worked out by hand. A test first
 * puts files or a ready index into the project, then changes the server replies if it needs a
 * failure, and only then searches or rebuilds. The index file on disk links the two halves:
 * rebuilding writes it and searching reads it.
 */
#include "ai/OllamaServers.h"

#include "platform/DateCodec.h"
#include "services/codetools/SemanticCodeSearch.h"
#include "services/foundation/DuziveInstallLayout.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>

using namespace SemanticCodeSearch;

namespace {

FakeHttpServer::Reply withStatus(int status)
{
    FakeHttpServer::Reply reply;
    reply.status = status;
    return reply;
}

// The test's embedding: one axis per marker word, so that a query about "alpha" scores
// 1 against alpha chunks and 0 against the rest. "FAIL" makes the server refuse.
QJsonArray vectorFor(const QString& prompt)
{
    // The match is by substring and minds the case, so "alphabet" counts as alpha but "ALPHA" does
    // not. Text with neither word goes to the third axis, which keeps the vector from being all
    // zeros. Text with both words would score about 0.71 against plain "alpha".
    const bool alpha = prompt.contains("alpha");
    const bool beta = prompt.contains("beta");
    return QJsonArray{alpha ? 1.0 : 0.0, beta ? 1.0 : 0.0, (!alpha && !beta) ? 1.0 : 0.0, 0.0, 0.0};
}

// Numbering starts at 1 like the line numbers of a file, so the text of an entry tells which line
// it came from.
QStringList numberedLines(const QString& prefix, int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines.append(QStringLiteral("%1 %2").arg(prefix).arg(i));
    return lines;
}

} // namespace

class SemanticCodeSearchTest : public OllamaServersFixture {
protected:
    void SetUp() override
    {
        OllamaServersFixture::SetUp();
        DuziveInstallLayout::resetForTesting();
        project = testHome.home() + "/DUZIVE/Projects/Demo";
        ASSERT_TRUE(QDir().mkpath(project));
        serveEmbeddings(lan);
    }
    void TearDown() override { DuziveInstallLayout::resetForTesting(); }

    // The fixed reply serves the model list, and the handler serves embeddings and answers 404 to
    // anything else it is given. Tests call this again to bring a server back after they have
    // replaced its replies.
    void serveEmbeddings(FakeHttpServer& server, const QStringList& models = {"llama3", "nomic-embed-text:latest"})
    {
        server.setReply("GET", "/api/tags", tags(models));
        server.setHandler([](const FakeHttpServer::RecordedRequest& request) {
            if (request.method != "POST" || request.path != "/api/embeddings")
                return withStatus(404);
            const QString prompt = bodyOf(request).value("prompt").toString();
            // A refusal for one prompt only lets a test have some chunks with a vector and some
            // without in the same rebuild.
            if (prompt.contains("FAIL"))
                return withStatus(500);
            return FakeHttpServer::json(
                QJsonDocument(QJsonObject{{"embedding", vectorFor(prompt)}}).toJson(QJsonDocument::Compact));
        });
    }

    // A failed ASSERT leaves only this helper and not the calling test, which runs on and may then
    // report further failures that follow from the missing file.
    void put(const QString& relative, const QString& text)
    {
        ASSERT_TRUE(writeTestFile(project + "/" + relative, text.toUtf8()));
    }

    // A missing or unreadable index gives an empty object, so the caller sees absent keys instead
    // of having to handle a separate error.
    QJsonObject storedIndex() const
    {
        QFile file(indexPath(project));
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    }

    void writeIndex(const IndexFile& index) { ASSERT_TRUE(saveIndex(index, project)); }

    QString project;
};

TEST_F(SemanticCodeSearchTest, ChunkCollection)
{
    put("Sources/App.SWIFT", numberedLines("alpha", 13).join('\n'));    // chunks at 1 and 13
    put("twelve.py", numberedLines("p", 12).join('\n') + '\n');         // the empty 13th line is dropped
    put("blank.js", QString(12, '\n') + "x");                              // blank first chunk dropped
    // Unlike files in the hidden folder .config, a hidden file itself is expected to be skipped.
    put(".hidden.md", "hidden file");
    put(".config/settings.json", "{}");                                  // a hidden folder is walked
    put(".git/hook.py", "x");
    put("node_modules/m.js", "x");
    put(".vodozev/old.json", "{}");                                      // the index's own folder is not
    put("notes.txt", "other extension");
    // These bytes are not valid UTF-8, and the file is expected to give no chunk. The length is
    // passed explicitly so that the zero byte is written too.
    ASSERT_TRUE(writeTestFile(project + "/binary.c", QByteArray("\xff\xfe\x00", 3)));

    QStringList found;
    for (const IndexEntry& entry : collectChunks(project))
        found.append(QStringLiteral("%1@%2").arg(entry.path).arg(entry.startLine));
    // Sorting frees the comparison from the order in which the folders are walked.
    found.sort();
    EXPECT_EQ(found, (QStringList{".config/settings.json@1", "Sources/App.SWIFT@1", "Sources/App.SWIFT@13",
                                  "blank.js@13", "twelve.py@1"}));
    // The list is kept in a variable because the search below needs both iterators from the same
    // list, and the entry it finds must still exist when its text is read.
    const QList<IndexEntry> chunks = collectChunks(project);
    const auto twelve = std::find_if(chunks.begin(), chunks.end(), [](const IndexEntry& e) { return e.path == "twelve.py"; });
    ASSERT_NE(twelve, chunks.end());
    EXPECT_EQ(twelve->text, numberedLines("p", 12).join('\n'));
}

TEST_F(SemanticCodeSearchTest, RebuildWritesTheIndex)
{
    put("a.py", "alpha one");
    put("b.py", "beta FAIL");
    // The path uses "~" and a trailing slash on purpose; the stored root checked below must still
    // be the plain project path.
    const QString report = rebuildIndex("~/DUZIVE/Projects/Demo/").text;
    // Both chunks are indexed, but only a.py gets a vector, since the server refuses b.py. The
    // refused chunk stays in the index with its "vector" key left out.
    EXPECT_EQ(report, "Indexed 2 chunks (1 embedded via nomic-embed-text @ " + lan.baseUrl() + ")");

    const QJsonObject stored = storedIndex();
    EXPECT_EQ(QStringList(stored.keys()), (QStringList{"entries", "model", "root", "updatedAt"}));
    EXPECT_EQ(stored.value("root").toString(), project);
    EXPECT_TRUE(stored.value("updatedAt").isDouble());
    const QJsonArray entries = stored.value("entries").toArray();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].toObject().value("vector").toArray(), (QJsonArray{1.0, 0.0, 0.0, 0.0, 0.0}));
    EXPECT_FALSE(entries[1].toObject().contains("vector"));

    const auto posts = lan.requests("POST", "/api/embeddings");
    // Exactly two requests also means that the refused chunk was sent once and not tried again.
    ASSERT_EQ(posts.size(), 2);
    const QJsonObject body = bodyOf(posts[0]);
    EXPECT_EQ(body.value("model").toString(), "nomic-embed-text");
    EXPECT_EQ(body.value("prompt").toString(), "alpha one");
    EXPECT_EQ(body.value("keep_alive"), QJsonValue(0));
    EXPECT_EQ(body.value("options").toObject().value("num_ctx"), QJsonValue(4096));
}

TEST_F(SemanticCodeSearchTest, NothingToIndex)
{
    put("readme.txt", "x");
    EXPECT_EQ(rebuildIndex(project).text, "Error: no indexable source files in " + project);
    // The error must leave no index behind, not even one without entries.
    EXPECT_FALSE(QFileInfo::exists(indexPath(project)));
}

TEST_F(SemanticCodeSearchTest, EmbeddingModelChoice)
{
    // The known models are returned without their tag, and nomic-embed-text wins over another that
    // is listed. Failing those, a listed name containing "embed" in any letter case is taken
    // whole, tag included. With no candidate at all the default is nomic-embed-text.
    const struct {
        QStringList listed;
        QString model;
    } cases[] = {
        {{"nomic-embed-text:latest", "mxbai-embed-large"}, "nomic-embed-text"},
        {{"llama3", "all-minilm:l6"}, "all-minilm"},
        {{"llama3", "my-EMBEDDER:latest"}, "my-EMBEDDER:latest"},
        {{"llama3"}, "nomic-embed-text"},
    };
    for (const auto& c : cases) {
        local.setReply("GET", "/api/tags", tags(c.listed));
        EXPECT_EQ(embeddingModel(local.baseUrl()), c.model) << c.listed.join(',').toStdString();
    }
    // A reply that is not JSON and an address that is not a URL both end in the same default
    // instead of an error.
    local.setReply("GET", "/api/tags", FakeHttpServer::json("not json"));
    EXPECT_EQ(embeddingModel(local.baseUrl()), "nomic-embed-text");
    EXPECT_EQ(embeddingModel("not a url"), "nomic-embed-text");
}

TEST_F(SemanticCodeSearchTest, BaseFollowsTheChainAndEmptyVectorsCountAsNone)
{
    // The local-network server is asked first; its 503 on the model list is enough to move on to
    // the local one.
    lan.setReply("GET", "/api/tags", withStatus(503));
    serveEmbeddings(local);
    EXPECT_EQ(ollamaBase(), local.baseUrl());
    local.setReply("GET", "/api/tags", withStatus(404));
    EXPECT_EQ(ollamaBase(), lan.baseUrl()); // none answers: the local-network host all the same

    local.setHandler([](const FakeHttpServer::RecordedRequest&) { return FakeHttpServer::json(R"({"embedding":[]})"); });
    EXPECT_EQ(embed("x", local.baseUrl(), "m"), std::nullopt);
    // The prompt is cut at 2,000 characters, counted as the user sees them.
    const QString emoji = QStringLiteral("👍🏽");
    serveEmbeddings(local);
    // One such emoji takes four UTF-16 units but counts as one character, so 2,000 of them, or
    // 8,000 units, must get through. A cut at 2,000 units would leave only 500.
    ASSERT_TRUE(embed(emoji.repeated(2100), local.baseUrl(), "m"));
    EXPECT_EQ(bodyOf(local.requests("POST", "/api/embeddings").last()).value("prompt").toString(), emoji.repeated(2000));
}

TEST_F(SemanticCodeSearchTest, TheChunkLimit)
{
    // Two files of 625 chunks each: the walk stops after the second, the rebuild keeps 1,200.
    put("a.py", numberedLines("a", 625 * 12).join('\n'));
    put("b.py", numberedLines("b", 625 * 12).join('\n'));
    put("c.py", "never reached");
    // The result may go over the limit because a file's chunks are kept together: 625 is still
    // below 1,200, so the second file is added whole and gives 1,250.
    EXPECT_EQ(collectChunks(project).size(), 1250);
    // With no model list and no embeddings the rebuild still stores its chunks. The report then
    // shows 0 embedded and falls back to the default model name and the local-network address.
    lan.setReply("GET", "/api/tags", withStatus(404));
    lan.setHandler([](const FakeHttpServer::RecordedRequest&) { return withStatus(404); });
    EXPECT_EQ(rebuildIndex(project).text, "Indexed 1200 chunks (0 embedded via nomic-embed-text @ " + lan.baseUrl() + ")");
    EXPECT_EQ(storedIndex().value("entries").toArray().size(), 1200);
}

TEST_F(SemanticCodeSearchTest, MeaningSearchRanksAndFormats)
{
    const auto entry = [](const QString& path, int line, const QString& text, std::vector<double> vector) {
        return IndexEntry{path, line, text, std::move(vector)};
    };
    // The root has to be the project itself, as an index of another root is rebuilt, and there are
    // no source files here to rebuild from.
    IndexFile index{project, "nomic-embed-text", QDateTime::currentDateTimeUtc(), {}};
    // The query "alpha" becomes {1, 0, 0, 0, 0}, and the score is the cosine, so length does not
    // matter: {2, 0, 0, 0, 0} also scores 1. For close.py the vector has length 1 and its first
    // number, 0.8, is the score.
    index.entries = {
        entry("first.py", 1, "alpha " + QString(300, 'x'), {1, 0, 0, 0, 0}),
        entry("weak.py", 13, "weak", {1, 3, 2, 1, 1}),             // length 4: exactly 0.25, dropped
        entry("second.py", 25, "alpha again", {2, 0, 0, 0, 0}),   // ties keep index order
        entry("other-model.py", 1, "alpha", {1, 0}),              // another length: never shown
        entry("close.py", 1, "alphabet", {0.8, 0.6, 0, 0, 0}),
        IndexEntry{"novector.py", 1, "alpha", std::nullopt},
    };
    writeIndex(index);

    const QString result = search("alpha", project, 20).text;
    // The first snippet is cut to 160 characters: the 6 of "alpha " and 154 of the 300 that
    // follow.
    EXPECT_EQ(result, "## Semantic search (Ollama embeddings)\nQuery matches: 3\n\n"
                      "1. **first.py:1** (score 1.000, embedding)\n   alpha " + QString(154, 'x') + "\n"
                      "2. **second.py:25** (score 1.000, embedding)\n   alpha again\n"
                      "3. **close.py:1** (score 0.800, embedding)\n   alphabet");
    EXPECT_TRUE(lan.requests("GET", "/api/tags").size() >= 1);
    EXPECT_EQ(bodyOf(lan.requests("POST", "/api/embeddings").last()).value("prompt").toString(), "alpha");

    const QString two = search("alpha", project, 2).text;
    // The number of matches is counted after the limit is applied, so it says 2 although three
    // entries qualify.
    EXPECT_TRUE(two.contains("Query matches: 2")) << two.toStdString();
}

TEST_F(SemanticCodeSearchTest, AnIndexOfAnotherRootIsRebuilt)
{
    put("code.py", "beta code");
    // The stored entry would be a perfect match for "beta", so finding code.py in the result shows
    // that the old entries were replaced and not searched.
    writeIndex(IndexFile{"/moved/elsewhere", "nomic-embed-text", QDateTime::currentDateTimeUtc(),
                         {IndexEntry{"x.py", 1, "beta", std::vector<double>{0, 1, 0, 0, 0}}}});
    const QString result = search("beta", project, 5).text;
    EXPECT_TRUE(result.startsWith("## Semantic search")) << result.toStdString();
    EXPECT_TRUE(result.contains("**code.py:1**"));
    EXPECT_EQ(storedIndex().value("root").toString(), project);
}

TEST_F(SemanticCodeSearchTest, GrepFallback)
{
    // Both the model list and the embeddings fail, which sends every search in this test to grep.
    lan.setReply("GET", "/api/tags", withStatus(404));
    lan.setHandler([](const FakeHttpServer::RecordedRequest&) { return withStatus(404); });
    // The spaces at both ends of the second line are there to be trimmed from the snippet; the
    // three in front of it in the expected text belong to the layout.
    put("src/main.py", "x = 1\n  print('it''s here')   \n");
    put("a:b.py", "needle\n");
    // This file holds the text searched for below, so a second match would appear if the index
    // folder were searched.
    put(".vodozev/notes.json", "it''s here");

    const QString header = "## Keyword search (grep fallback — Ollama embeddings unavailable)\n";
    // A quote reaches grep unchanged; the case is ignored; the index's own files are not searched.
    EXPECT_EQ(search("IT''S HERE", project, 20).text,
              header + "Query matches: 1\n\n1. **" + project + "/src/main.py:2** (score 1.000, grep)\n   print('it''s here')");
    // A path with a colon is cut at the first two colons all the same.
    const QList<Hit> colon = keywordSearch("needle", project, 5);
    // Grep's output ends in "a:b.py:1:needle". Cutting at two colons gives the path up to "a",
    // then "b.py" where the line number should be, then "1:needle" as the snippet.
    ASSERT_EQ(colon.size(), 1);
    EXPECT_EQ(colon[0].path, project + "/a");
    // "b.py" is not a number, so the line becomes 0 and the hit is still kept.
    EXPECT_EQ(colon[0].line, 0);
    EXPECT_EQ(colon[0].snippet, "1:needle");

    // Spaces around the query are part of it.
    EXPECT_EQ(search(" x = 1 ", project, 20).text, "Keyword search (grep fallback — Ollama embeddings unavailable)\n(no matches)");
    // The text does occur in main.py, so it is the limit of zero that empties the result; a
    // negative limit does the same.
    EXPECT_EQ(search("x = 1", project, 0).text, "Keyword search (grep fallback — Ollama embeddings unavailable)\n(no matches)");
    EXPECT_EQ(search("x = 1", project, -3).text, "Keyword search (grep fallback — Ollama embeddings unavailable)\n(no matches)");
    // A query that looks like a grep option gives the ordinary answer for no matches, not an error
    // message.
    EXPECT_EQ(search("-e", project, 5).text, "Keyword search (grep fallback — Ollama embeddings unavailable)\n(no matches)");
}

TEST_F(SemanticCodeSearchTest, EmptyQuery)
{
    EXPECT_EQ(search(" \t ", project, 5).text, "Error: empty query");
    // Blank queries are turned away before any server is contacted, so not even the model list is
    // asked for.
    EXPECT_TRUE(lan.requests().isEmpty());
}

TEST(SemanticCodeSearchRecords, DecodingNeedsTheRequiredKeys)
{
    const QJsonObject good = QJsonDocument::fromJson(
        R"({"root":"/r","model":"m","updatedAt":1.5,"entries":[{"path":"a","startLine":3,"text":"t"}]})").object();
    const auto index = IndexFile::fromJson(good);
    ASSERT_TRUE(index);
    // The vector is the one optional key: an entry without it decodes and simply has no vector.
    EXPECT_EQ(index->entries[0].vector, std::nullopt);
    // 1.5 has an exact binary form, so strict equality works here without a tolerance.
    EXPECT_EQ(DateCodec::toReferenceSeconds(index->updatedAt), 1.5);
    for (const char* key : {"root", "model", "updatedAt", "entries"}) {
        // Each round starts from a fresh copy, so exactly one key is absent at a time.
        QJsonObject broken = good;
        broken.remove(key);
        EXPECT_FALSE(IndexFile::fromJson(broken)) << key;
    }
    // A single entry without its text makes the whole index fail to decode; the entry is not just
    // skipped.
    QJsonObject noText = good;
    noText["entries"] = QJsonArray{QJsonObject{{"path", "a"}, {"startLine", 1}}};
    EXPECT_FALSE(IndexFile::fromJson(noText));

    const Hit hit{"p", 4, "s", 0.5, "grep"};
    EXPECT_EQ(QStringList(hit.toJson().keys()), (QStringList{"line", "method", "path", "score", "snippet"}));
    // The JSON keys come back in alphabetical order, so the round trip shows that decoding goes by
    // name and not by position.
    EXPECT_EQ(Hit::fromJson(hit.toJson()), hit);
}
