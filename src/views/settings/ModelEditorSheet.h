#pragma once

#include "models/ModelProfile.h"

#include <QCoroTask>
#include <QDialog>
#include <QStringList>
#include <functional>
#include <optional>

class CancelToken;
class QCheckBox;
class QFormLayout;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The sheet in which one model-server profile is edited: a working copy that Save hands
// to `onSave` and Cancel drops. "Fetch models" asks the server in the form for its model
// list, to check the URL and key: the names are listed (a click takes one as the Model
// ID) and an empty or placeholder Model ID takes the first. "Test Connection" runs the
// registry's connection test on the profile as the form holds it. The sheet never
// touches the registry itself.
class ModelEditorSheet : public QDialog {
    Q_OBJECT
public:
    ModelEditorSheet(const ModelProfile& profile, std::function<void(const ModelProfile&)> onSave,
                     QWidget* parent = nullptr);

    // The working copy as the form holds it now.
    const ModelProfile& profile() const { return m_profile; }
    QString testResult() const { return m_testResult; }
    QStringList remoteModels() const { return m_remoteModels; }

    QLineEdit* nameField() const { return m_name; }
    QComboBox* providerPicker() const { return m_provider; }
    QLineEdit* baseURLField() const { return m_baseURL; }
    QLineEdit* modelIDField() const { return m_modelID; }
    QLineEdit* apiKeyField() const { return m_apiKey; }
    QCheckBox* smartRouteSwitch() const { return m_smartRoute; }
    QLineEdit* fallbackURLField() const { return m_fallbackURL; }
    QLineEdit* fallbackApiKeyField() const { return m_fallbackApiKey; }
    QPushButton* fetchButton() const { return m_fetch; }
    QPushButton* testButton() const { return m_test; }
    QListWidget* modelList() const { return m_modelList; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* saveButton() const { return m_save; }
    QLabel* testResultLine() const { return m_testResultLine; }

    // The models the fixed Anthropic list offers.
    static QStringList anthropicModels();
    // The Model ID a new profile starts with, which names no model.
    static QString placeholderModelID();

    // The blocking fetch of one profile's model list: "Found N model(s) on <server>: …"
    // and the names, or the server and what went wrong, and no names.
    struct FetchOutcome {
        QString line;
        std::optional<QStringList> models;
    };
    static FetchOutcome fetch(const ModelProfile& profile, const CancelToken* cancel = nullptr);

Q_SIGNALS:
    // A fetch finished and its line is shown.
    void fetchFinished();
    // A connection test finished and its line is shown.
    void testFinished();

private:
    QLineEdit* addField(const QString& label, bool secret);
    void fetchModels();
    QCoro::Task<> runFetch(ModelProfile profile);
    void showFetched(const FetchOutcome& outcome, const QString& askedModelID);
    QCoro::Task<> runTest(ModelProfile profile);
    void save();
    void setTestResult(const QString& text);
    void showFallbackFields();

    ModelProfile m_profile;
    std::function<void(const ModelProfile&)> m_onSave;
    QString m_testResult;
    QStringList m_remoteModels;
    QFormLayout* m_form = nullptr;
    QLineEdit* m_name = nullptr;
    QComboBox* m_provider = nullptr;
    QLineEdit* m_baseURL = nullptr;
    QLineEdit* m_modelID = nullptr;
    QLineEdit* m_apiKey = nullptr;
    QCheckBox* m_smartRoute = nullptr;
    QLineEdit* m_fallbackURL = nullptr;
    QLineEdit* m_fallbackApiKey = nullptr;
    QPushButton* m_fetch = nullptr;
    QPushButton* m_test = nullptr;
    QListWidget* m_modelList = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_save = nullptr;
    QLabel* m_testResultLine = nullptr;
};
