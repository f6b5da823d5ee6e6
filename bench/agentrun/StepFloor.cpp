/*
 * Measures a minimal agent step: a local server thread answers a libcurl POST and the caller saves
 * the answer to a file. The rounds run one after another on the calling thread, and their median
 * is the result. Any failed round ends the loop and turns the result into -1.
 */
#include "StepFloor.h"

#include "BenchClock.h"

#include <QSaveFile>
#include <algorithm>
#include <chrono>
#include <curl/curl.h>
#include <httplib.h>
#include <string>
#include <thread>
#include <vector>

namespace {

// Appends, as libcurl may deliver a body in several pieces. Returning another count than it was
// given would make libcurl abort the transfer.
size_t keepBody(char* data, size_t size, size_t count, void* target)
{
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

} // namespace

namespace StepFloor {

std::int64_t measure(const QString& folder, int rounds)
{
    httplib::Server server;
    const std::string reply
        = R"({"message":{"role":"assistant","content":"Step done: the note is written and read back."},"done":true})";
    server.Post("/api/chat", [&reply](const httplib::Request&, httplib::Response& res) {
        res.set_content(reply, "application/json");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0)
        return -1;
    std::thread serving([&server] { server.listen_after_bind(); });
    while (!server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    CURL* curl = curl_easy_init();
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/api/chat";
    const std::string request = R"({"model":"bench","stream":false,"messages":[{"role":"user","content":"next step"}]})";
    std::string body;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // libcurl keeps only the pointer, so `request` must outlive the transfers.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, keepBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_TCP_NODELAY, 1L);

    std::vector<std::int64_t> costs;
    bool reached = true;
    for (int round = 0; round < rounds + 5 && reached; ++round) {
        body.clear();
        // This clock counts the calling thread only, so the server thread's work stays out of the
        // cost.
        const std::int64_t before = BenchClock::thisThreadCpuNs();
        reached = curl_easy_perform(curl) == CURLE_OK && !body.empty();
        QSaveFile file(folder + QStringLiteral("/step-floor.json"));
        reached = reached && file.open(QIODevice::WriteOnly) && file.write(body.data(), qint64(body.size())) > 0
            && file.commit();
        // The first rounds open the connection and warm the caches.
        if (round >= 5)
            costs.push_back(BenchClock::thisThreadCpuNs() - before);
    }
    curl_easy_cleanup(curl);
    // The serving thread leaves its listen call only after stop(), so the join has to follow it.
    server.stop();
    serving.join();
    if (!reached || costs.empty())
        return -1;
    // Only the middle element needs its sorted place. For 200 costs that is index 100, the upper
    // of the two middle values.
    std::nth_element(costs.begin(), costs.begin() + qsizetype(costs.size() / 2), costs.end());
    return costs[costs.size() / 2];
}

} // namespace StepFloor
