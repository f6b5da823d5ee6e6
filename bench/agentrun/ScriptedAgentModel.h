#pragma once

#include "support/FakeHttpServer.h"

#include <QString>
#include <cstdint>
#include <mutex>
#include <vector>

// The model of the agent-run benchmark, an Ollama server on 127.0.0.1 that answers at
// once. Every agent-loop request (a chat request that offers tools) is one step: it is
// answered with a few lines of situation and plan and one tool call, until `steps` steps
// were taken; later loop requests get a final text. The calls depend on the scenario:
// `notes` takes write_file, read_file and run_terminal in turn on the notes folder of the
// project; `newFiles` writes a new file at every step, as a scaffold or a refactor does;
// `bigInputs` is the bad input a window must survive: a terminal command that prints
// 4 MB, a read of a 4 MB file, and a final reply of about 20,000 tokens. Review and
// helper requests get a short text. When each step's request arrives, the main thread's CPU time and the resident
// set are sampled: the difference between two samples is what the application spent on
// one step.
class ScriptedAgentModel {
public:
    struct Sample {
        std::int64_t mainCpuNs = 0;
        std::int64_t residentBytes = 0;
        std::int64_t wallNs = 0;
    };

    enum class Scenario { notes, newFiles, bigInputs };
    // The file the `bigInputs` scenario reads, relative to the project.
    static constexpr const char* kBigFile = "big/output.log";
    static QString bigReply();

    ScriptedAgentModel(int steps, Scenario scenario);

    // The project folder the tool calls work in (set before the first step).
    void setProject(const QString& project);

    int port() const { return m_server.port(); }
    // Keeps connections open between requests, as the cloud's web servers do (the shipped
    // program idling polls the same server every few seconds).
    void keepConnectionsAlive() { m_server.keepConnectionsAlive(std::chrono::seconds(15)); }
    // Steps whose request arrived so far.
    int stepsTaken() const;
    std::vector<Sample> samples() const;
    // Chat requests that were not agent-loop steps.
    int otherChats() const;

private:
    FakeHttpServer::Reply answer(const FakeHttpServer::RecordedRequest& request);
    FakeHttpServer::Reply stepReply(int step, const QString& project) const;

    FakeHttpServer m_server;
    QString m_project;
    int m_steps;
    Scenario m_scenario;
    bool m_debug;
    mutable std::mutex m_mutex;
    std::vector<Sample> m_samples;
    int m_otherChats = 0;
};
