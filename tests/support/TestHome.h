#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <memory>

class SecretStore;

// Gives one test its own HOME and XDG folders in a temporary directory, points the
// standard UserDefaults at a file inside it and installs an in-memory SecretStore.
// Everything (the current folder, the defaults file and the secret store too) is restored
// to what it was before, so homes may nest; the install layout read from the defaults is
// forgotten as the home comes and goes.
class TestHome {
public:
    TestHome();
    ~TestHome();
    TestHome(const TestHome&) = delete;
    TestHome& operator=(const TestHome&) = delete;

    QString root() const;       // the temporary directory
    QString home() const;       // $HOME
    QString dataHome() const;   // $XDG_DATA_HOME
    QString configHome() const; // $XDG_CONFIG_HOME
    QString stateHome() const;  // $XDG_STATE_HOME
    QString cacheHome() const;  // $XDG_CACHE_HOME
    QString defaultsFile() const;
    // root() + "/" + relative
    QString path(const QString& relative) const;

private:
    QTemporaryDir m_dir;
    std::map<QByteArray, QByteArray> m_savedEnv; // name -> value ("\0unset" when unset)
    QString m_savedCurrentDir; // a test may change into its folders
    QString m_savedDefaultsFile;
    std::shared_ptr<SecretStore> m_savedSecretStore;
};

// Points HOME and the XDG base variables at folders of the layout above under `root`,
// creating them.
void pointHomeAt(const QString& root);

// The permission bits of a file as in `ls -l` (0600 is 0600); -1 when it does not exist.
int fileMode(const QString& path);

// Replaces the file with `bytes`, creating its folder; false when it could not be written.
bool writeTestFile(const QString& path, const QByteArray& bytes);

// A GoogleTest fixture with a TestHome per test.
class TestHomeFixture : public ::testing::Test {
protected:
    TestHome testHome;
};
