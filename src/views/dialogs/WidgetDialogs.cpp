#include "views/dialogs/WidgetDialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Qt's file panel chooses either files or folders. This one takes whatever is selected
// when the user confirms, so one panel can add both; double-clicking a folder still
// opens it.
class AnyItemDialog final : public QFileDialog {
public:
    using QFileDialog::QFileDialog;
    bool acceptsFolders = false;
    QStringList chosen;

    void accept() override
    {
        if (!acceptsFolders) {
            QFileDialog::accept();
            return;
        }
        const QStringList selected = selectedFiles();
        const bool allExist = !selected.isEmpty()
            && std::all_of(selected.begin(), selected.end(), [](const QString& p) { return QFileInfo::exists(p); });
        if (!allExist) {
            QFileDialog::accept();
            return;
        }
        chosen = selected;
        QDialog::accept();
    }
};

// Where a panel opens: the folder the request names, else the user's home folder. Left
// empty, Qt's panel opens in the folder the program was started from, which means
// nothing to the user.
QString panelStartFolder(const DialogRequest& request)
{
    return request.startFolder.isEmpty() ? QDir::homePath() : request.startFolder;
}

} // namespace

void WidgetDialogs::install()
{
    Dialogs::install(std::make_shared<WidgetDialogs>());
}

QWidget* WidgetDialogs::owner()
{
    if (QWidget* active = QApplication::activeWindow())
        return active;
    // A worker's question can come while no window has the focus (another program is in
    // front): it still belongs to the main window, not to the desktop.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && !qobject_cast<QDialog*>(window) && !window->windowFlags().testFlag(Qt::Popup))
            return window;
    return nullptr;
}

namespace {

// Shows the dialog window-modal without waiting for it; what it returns closes it early.
std::function<void()> open(QDialog* dialog)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
    return [guard = QPointer<QDialog>(dialog)] {
        if (guard && guard->isVisible())
            guard->reject();
    };
}

// Qt's file panel opens at a size that cuts a long title in the window's title bar and
// its own date column: it opens wide enough for both, within the screen it is on, and its
// columns fit their texts.
QFileDialog* sizedForItsTexts(QFileDialog* panel)
{
    constexpr int kTitleBarButtons = 160; // close, maximise, minimise and the margins
    constexpr int kComfortableWidth = 820;
    constexpr int kComfortableHeight = 500;
    const QSize hint = panel->sizeHint();
    int width = std::max({hint.width(), kComfortableWidth,
                          panel->fontMetrics().horizontalAdvance(panel->windowTitle()) * 6 / 5 + kTitleBarButtons});
    int height = std::max(hint.height(), kComfortableHeight);
    if (const QScreen* screen = panel->screen()) {
        width = std::min(width, screen->availableGeometry().width() * 9 / 10);
        height = std::min(height, screen->availableGeometry().height() * 9 / 10);
    }
    panel->resize(width, height);
    // The list's size, type and date columns take what their texts need; the name takes
    // the rest (Qt's own panel; a desktop's panel sizes itself).
    for (QTreeView* list : panel->findChildren<QTreeView*>()) {
        QHeaderView* header = list->header();
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
    }
    return panel;
}

QMessageBox* messageBox(QMessageBox::Icon icon, const QString& title, const QString& text)
{
    return new QMessageBox(icon, title, text, QMessageBox::NoButton, WidgetDialogs::owner());
}

DialogAnswer accepted(QStringList items = {})
{
    return {true, std::move(items), false};
}

// A message box's accessory: placed below the texts, in the buttons' row, and the
// buttons one row down.
void addAccessory(QMessageBox* box, QWidget* accessory)
{
    auto* grid = qobject_cast<QGridLayout*>(box->layout());
    auto* buttons = box->findChild<QDialogButtonBox*>();
    if (grid && buttons && grid->indexOf(buttons) >= 0) {
        int row = 0, column = 0, rows = 1, columns = 1;
        grid->getItemPosition(grid->indexOf(buttons), &row, &column, &rows, &columns);
        grid->removeWidget(buttons);
        grid->addWidget(accessory, row, column, 1, columns);
        grid->addWidget(buttons, row + 1, column, rows, columns);
    }
}

QLineEdit* addTextField(QMessageBox* box, const QString& defaultValue)
{
    auto* field = new QLineEdit(defaultValue, box);
    field->setFixedSize(320, 24);
    addAccessory(box, field);
    field->setFocus();
    return field;
}

// The form's fields, stacked 6 points apart, the first one focused.
QList<QLineEdit*> addFormFields(QMessageBox* box, const QList<DialogField>& fields)
{
    auto* stack = new QWidget(box);
    auto* layout = new QVBoxLayout(stack);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    QList<QLineEdit*> edits;
    for (const DialogField& field : fields) {
        auto* edit = new QLineEdit(field.value, stack);
        edit->setPlaceholderText(field.placeholder);
        edit->setFixedSize(320, 24);
        layout->addWidget(edit);
        edits << edit;
    }
    addAccessory(box, stack);
    if (!edits.isEmpty())
        edits.constFirst()->setFocus();
    return edits;
}

// A message box with the request's texts and its confirm and "Cancel" buttons.
QMessageBox* inputBox(const DialogRequest& request, QPushButton*& ok)
{
    QMessageBox* box = messageBox(QMessageBox::NoIcon, request.title, request.title);
    box->setInformativeText(request.message);
    ok = box->addButton(request.acceptLabel.isEmpty() ? QStringLiteral("OK") : request.acceptLabel,
                        QMessageBox::AcceptRole);
    QPushButton* cancel = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box->setDefaultButton(ok);
    box->setEscapeButton(cancel);
    return box;
}

} // namespace

std::function<void()> WidgetDialogs::show(const DialogRequest& request, Completion done)
{
    using Kind = DialogRequest::Kind;
    switch (request.kind) {
    case Kind::alert: {
        // An alert built from an error carries only its description: shown as the text,
        // not left in the title bar above an empty box.
        QMessageBox* box = messageBox(QMessageBox::Warning, request.title,
                                      request.message.isEmpty() ? request.title : request.message);
        box->setStandardButtons(QMessageBox::Ok);
        QObject::connect(box, &QDialog::finished, box, [done] { done(accepted()); });
        return open(box);
    }
    case Kind::question: {
        QMessageBox* box = messageBox(QMessageBox::Question, request.title, request.message);
        QPushButton* accept = box->addButton(request.acceptLabel, QMessageBox::AcceptRole);
        QPushButton* other = box->addButton(request.otherLabel, QMessageBox::RejectRole);
        box->setDefaultButton(accept);
        box->setEscapeButton(other);
        QObject::connect(box, &QDialog::finished, box, [box, accept, done] {
            done(box->clickedButton() == accept ? accepted() : DialogAnswer{});
        });
        return open(box);
    }
    case Kind::openFolder: {
        auto* panel = new QFileDialog(owner(), request.title, panelStartFolder(request));
        panel->setFileMode(QFileDialog::Directory);
        panel->setOption(QFileDialog::ShowDirsOnly);
        if (!request.acceptLabel.isEmpty())
            panel->setLabelText(QFileDialog::Accept, request.acceptLabel);
        QObject::connect(panel, &QDialog::finished, panel, [panel, done](int result) {
            const QStringList selected = panel->selectedFiles();
            done(result == QDialog::Accepted && !selected.isEmpty() ? accepted({selected.constFirst()}) : DialogAnswer{});
        });
        return open(sizedForItsTexts(panel));
    }
    case Kind::openFile: {
        auto* panel = new QFileDialog(owner(), request.title, panelStartFolder(request));
        panel->setFileMode(QFileDialog::ExistingFile);
        if (!request.nameFilters.isEmpty())
            panel->setNameFilters(request.nameFilters);
        QObject::connect(panel, &QDialog::finished, panel, [panel, done](int result) {
            const QStringList selected = panel->selectedFiles();
            done(result == QDialog::Accepted && !selected.isEmpty() ? accepted({selected.constFirst()}) : DialogAnswer{});
        });
        return open(sizedForItsTexts(panel));
    }
    case Kind::openItems: {
        // Folders and files together need Qt's own panel, which lets one selection hold both.
        auto* panel = new AnyItemDialog(owner(), request.title, panelStartFolder(request));
        panel->acceptsFolders = request.allowFolders;
        if (request.allowFolders)
            panel->setOption(QFileDialog::DontUseNativeDialog);
        panel->setFileMode(QFileDialog::ExistingFiles);
        if (!request.nameFilters.isEmpty())
            panel->setNameFilters(request.nameFilters);
        if (!request.acceptLabel.isEmpty())
            panel->setLabelText(QFileDialog::Accept, request.acceptLabel);
        QObject::connect(panel, &QDialog::finished, panel, [panel, done](int result) {
            if (result != QDialog::Accepted) {
                done({});
                return;
            }
            done(accepted(panel->chosen.isEmpty() ? panel->selectedFiles() : panel->chosen));
        });
        return open(sizedForItsTexts(panel));
    }
    case Kind::textInput: {
        QPushButton* ok = nullptr;
        QMessageBox* box = inputBox(request, ok);
        QLineEdit* field = addTextField(box, request.defaultValue);
        if (request.secret)
            field->setEchoMode(QLineEdit::Password);
        QObject::connect(box, &QDialog::finished, box, [box, ok, field, done] {
            done(box->clickedButton() == ok ? accepted({field->text()}) : DialogAnswer{});
        });
        return open(box);
    }
    case Kind::form: {
        QPushButton* ok = nullptr;
        QMessageBox* box = inputBox(request, ok);
        const QList<QLineEdit*> edits = addFormFields(box, request.fields);
        QObject::connect(box, &QDialog::finished, box, [box, ok, edits, done] {
            if (box->clickedButton() != ok) {
                done({});
                return;
            }
            QStringList texts;
            for (const QLineEdit* edit : edits)
                texts << edit->text();
            done(accepted(texts));
        });
        return open(box);
    }
    }
    done({});
    return {};
}
