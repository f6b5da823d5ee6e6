#pragma once

#include "views/chat/ModelPickerModel.h"

#include <QFrame>
#include <QList>
#include <QUuid>

class ModelPickerRow;
class ModelPickerToggle;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// The picker's popup: the search field, the "Auto", "MAX Mode" and "Use All Models"
// switches, the profile list and "Add Models". It only shows the state it is given and
// reports what the user does; ModelPickerMenu decides what that changes.
class ModelPickerPopover : public QFrame {
    Q_OBJECT

public:
    static constexpr int kWidth = 300;
    static constexpr int kMaxListHeight = 280;

    struct State {
        bool autoRoute = false;
        bool maxMode = false;
        bool useAllModels = false;
        ModelPickerModel::Listing listing;
        // Where requests go when that is not the checked profile; empty otherwise.
        QString routingNote;
    };

    explicit ModelPickerPopover(QWidget* parent = nullptr);

    void setState(const State& state);

    QLineEdit* searchField() const { return m_search; }
    ModelPickerToggle* autoSwitch() const { return m_auto; }
    ModelPickerToggle* maxSwitch() const { return m_max; }
    ModelPickerToggle* useAllSwitch() const { return m_useAll; }
    // "Coding team only — …", shown while "Use All Models" is on.
    QLabel* teamCaption() const { return m_teamCaption; }
    // Which server and model requests go to while a switch sends them past the checked
    // profile; hidden otherwise.
    QLabel* routingCaption() const { return m_routingCaption; }
    // "Excluded from code team", shown only above excluded rows.
    QLabel* excludedHeading() const { return m_excludedHeading; }
    QScrollArea* list() const { return m_list; }
    // The rows as listed: the team (or every match), then the excluded ones.
    QList<ModelPickerRow*> rows() const { return m_rows; }
    QPushButton* addModelsButton() const { return m_addModels; }

Q_SIGNALS:
    void searchEdited(const QString& text);
    void autoRouteClicked(bool on);
    void maxModeClicked(bool on);
    void useAllModelsClicked(bool on);
    void rowClicked(const QUuid& id, bool excluded);
    void addModelsClicked();
    // Hidden, by the picker or by a click outside.
    void closed();

protected:
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* makeSwitchRow(const QString& title, ModelPickerToggle* toggle);
    void rebuildRows(const ModelPickerModel::Listing& listing);
    void addRow(const ModelPickerModel::Row& row, int index);

    QLineEdit* m_search = nullptr;
    ModelPickerToggle* m_auto = nullptr;
    ModelPickerToggle* m_max = nullptr;
    ModelPickerToggle* m_useAll = nullptr;
    QLabel* m_teamCaption = nullptr;
    QLabel* m_routingCaption = nullptr;
    QScrollArea* m_list = nullptr;
    QWidget* m_listContent = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    QWidget* m_excludedDivider = nullptr;
    QLabel* m_excludedHeading = nullptr;
    QList<ModelPickerRow*> m_rows;
    QPushButton* m_addModels = nullptr;
};
