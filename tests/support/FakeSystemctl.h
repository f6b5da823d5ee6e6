#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// A "systemctl" first on PATH for the life of a test: it records each call (its arguments
// joined by spaces, one line per call), answers "show --property=UnitPath" with the unit
// folder as a user manager would (or fails as if none answered), and exits with the status
// and error text scripted for a verb (0 and nothing by default). PATH is put back after.
class FakeSystemctl {
public:
    // `folder`: where the program and its call record live; `unitFolder`: what the manager
    // reports as its unit search path.
    FakeSystemctl(const QString& folder, const QString& unitFolder);
    ~FakeSystemctl();
    FakeSystemctl(const FakeSystemctl&) = delete;
    FakeSystemctl& operator=(const FakeSystemctl&) = delete;

    void setManagerAnswers(bool answers);
    void failVerb(const QString& verb, int status, const QString& errorText);
    QStringList calls() const;
    void clearCalls();

private:
    void writeProgram();

    QString m_folder;
    QString m_unitFolder;
    bool m_managerAnswers = true;
    QMap<QString, QPair<int, QString>> m_failures;
    QByteArray m_savedPath;
};
