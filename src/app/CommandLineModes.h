#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// The one-shot command-line modes: each does one job, prints its result to standard
// output and ends with status 0, before any window or GUI object exists (they run on a
// QCoreApplication and need no display).
//
// A flag counts only as a whole argument equal to it (letter case included), searched
// over every argument, the program path too. The modes are tested in a fixed order and
// the first that has its values wins; a flag without its values is an ordinary
// argument.
namespace CommandLineModes {

enum class Kind { none, writeScaffold, routeTest, scaffoldCanonical };

struct Request {
    Kind kind = Kind::none;
    QString projectName;   // writeScaffold
    QString rootFolder;    // writeScaffold
    QString text;          // writeScaffold: the prompt context; routeTest: the prompt
    bool operator==(const Request&) const = default;
};

inline constexpr char kWriteScaffold[] = "--write-scaffold";
inline constexpr char kRouteTest[] = "--route-test";
inline constexpr char kScaffoldCanonical[] = "--scaffold-canonical";

// The request a scaffold is written for when no prompt words follow the root folder.
QString sampleScaffoldContext();

// Which mode the arguments (argument 0 is the program path) ask for.
Request parse(const QStringList& arguments);

// The nine lines that show how request understanding reads `prompt`. The remote
// provider's state is read through `frontierActive`, twice, where the lines need it.
QStringList routeTestLines(const QString& prompt, const std::function<bool()>& frontierActive);

// Runs the mode on the calling (main) thread of a QCoreApplication, writing to `print`
// one line at a time; the exit status (0).
int run(const Request& request, const std::function<void(const QString& line)>& print);

} // namespace CommandLineModes
