#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QUuid>
#include <QByteArray>
#include <functional>
#include <optional>

class ModelRegistry;

// The settings window's self-test: one fixed series of live checks against the
// application's own services (preferences, file tools, three scaffolds, the local router,
// the model connection, two local presets, the media presets and servers, project
// memory, the SD WebUI server, an SSH round trip, the browser switch, the error log),
// one result row per check. Everything it writes goes into the scratch folder
// "_settings_test" of the projects folder, which it never removes. Keeps no state.
namespace SettingsTestRunner {

struct Result {
    QUuid id; // new for every row, so two runs never share one
    QString name;
    bool passed = false;
    QString detail;
};

// Called on the main thread with each row as its step finishes.
using RowSink = std::function<void(const Result&)>;

// "<projects>/_settings_test".
QString scratchFolder();

// Runs the steps one after another on the main thread; the blocking ones (files,
// scaffolds, media servers, SSH) run on the work pool meanwhile, so the window keeps
// answering. Never throws: a failed check is a row. When the registry goes away during
// the run, the run ends there without a result.
QCoro::Task<QList<Result>> runAll(ModelRegistry& registry, RowSink onRow = {});

// The row of the SD WebUI check for the body of the server's answer to its model list
// (none when no answer came or the address is no URL). Pure.
Result sdWebUIRow(const std::optional<QByteArray>& answer);

} // namespace SettingsTestRunner
