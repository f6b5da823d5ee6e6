#pragma once

#include <QString>
#include <memory>

// What the worker-army planners ask of request understanding and of the platform's worker
// limits. Both sit above jobs (they read it), so the application registers the
// implementation in the ServiceRegistry. Without one no request is kept from an army,
// none reads as a simple Mac app, and a request gets the workers it asks for (2...64).
class WorkerRequestRules {
public:
    virtual ~WorkerRequestRules() = default;

    // The request must not get a parallel worker army (the prompt as typed).
    virtual bool shouldSkipHyperArmy(const QString& prompt) const = 0;
    // A build of a plain Mac app that one agent builds alone (the prompt lower-cased).
    virtual bool looksLikeSimpleMacAppBuild(const QString& lower) const = 0;
    // The number of parallel workers (2...64) a request gets out of `requested`.
    virtual int hyperWorkerCount(int requested, const QString& prompt) const = 0;

    // The registered rules, or null.
    static std::shared_ptr<WorkerRequestRules> registered();

    // The size of a planned army: an empty request gets `workerLimit` within 2...64,
    // any other the registered rules' count.
    static int plannedWorkerCount(int workerLimit, const QString& prompt);
};
