#pragma once

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

// Declares every area's tools in the shared registry through the application's own
// declaration function, with the real handlers (the browser's stay unattached: the test
// programs do not load the web engine); a declaration made again replaces the earlier one,
// so that scripted handlers a previous test left are gone. `sshHost` is the host
// "resolve_ssh_profile" describes when a call names none.
void declareAllTools(const QString& sshHost = QStringLiteral("127.0.0.1"));

// Declares tools under `names` that do nothing, unless a tool already answers to the name:
// text that names them is then a call of a declared tool.
void declareToolNames(const QStringList& names);

// A test that sees the whole catalogue and the real handlers.
class DeclaredToolsTest : public ::testing::Test {
protected:
    DeclaredToolsTest() { declareAllTools(); }
};
