/*
 * Shows modal message boxes and file panels over the active window and turns the user's answer
 * into a return value. Each call builds its own dialog, blocks until it closes and then reads the
 * clicked button, the selection or the typed text, so nothing is carried from one call to the
 * next. A cancel comes back as nullopt, an empty list or false. Picking files and folders together
 * goes through a file dialog subclass that replaces Qt's acceptance check.
 */
#include "views/platform/WidgetDialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Qt's file panel chooses either files or folders. This one takes whatever is selected
// when the user confirms, so one panel can add both; double-clicking a folder still
// opens it.
class AnyItemDialog final : public QFileDialog {
public:
    using QFileDialog::QFileDialog;
    // Set before exec(). While false, accept() is plain Qt behaviour and `chosen` stays empty.
    bool acceptsFolders = false;
    QStringList chosen;

    // QFileDialog::accept() would enter a selected folder instead of returning it when the mode is
    // ExistingFiles. Going straight to QDialog::accept() skips that step and closes the panel with
    // the folder in the result.
    void accept() override
    {
        if (!acceptsFolders) {
            QFileDialog::accept();
            return;
        }
        const QStringList selected = selectedFiles();
        // The emptiness test is needed because all_of is true for an empty range. With nothing
        // selected, or a typed name that does not exist, Qt's own accept() decides what happens
        // and `chosen` is left alone.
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

} // namespace

void WidgetDialogs::install()
{
    Dialogs::install(std::make_shared<WidgetDialogs>());
}

void WidgetDialogs::alert(const QString& title, const QString& message)
{
    // An alert built from an error carries only its description: shown as the text, not
    // left in the title bar above an empty box.
    QMessageBox box(QMessageBox::Warning, title, message.isEmpty() ? title : message, QMessageBox::Ok,
                    QApplication::activeWindow());
    // Blocks in a nested event loop, so other events still run and the caller's objects may be
    // gone on return; InstallRequiredView checks its QPointer after an alert for this reason.
    box.exec();
}

bool WidgetDialogs::question(const QString& title, const QString& message, const QString& defaultButton,
                             const QString& otherButton)
{
    QMessageBox box(QMessageBox::Question, title, message, QMessageBox::NoButton, QApplication::activeWindow());
    QPushButton* accept = box.addButton(defaultButton, QMessageBox::AcceptRole);
    QPushButton* other = box.addButton(otherButton, QMessageBox::RejectRole);
    box.setDefaultButton(accept);
    // Escape and the window's close button count as this button, so dismissing the question yields
    // false.
    box.setEscapeButton(other);
    box.exec();
    // With custom buttons the value returned by exec() is opaque, so the clicked button itself is
    // compared.
    return box.clickedButton() == accept;
}

std::optional<QString> WidgetDialogs::openFolder(const QString& title, const QString& startFolder,
                                                 const QString& acceptLabel)
{
    // A dialog object rather than the static getExistingDirectory(), which has no parameter for
    // the accept button's label.
    QFileDialog panel(QApplication::activeWindow(), title, startFolder);
    panel.setFileMode(QFileDialog::Directory);
    panel.setOption(QFileDialog::ShowDirsOnly);
    if (!acceptLabel.isEmpty())
        panel.setLabelText(QFileDialog::Accept, acceptLabel);
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty())
        return std::nullopt;
    return panel.selectedFiles().constFirst();
}

std::optional<QString> WidgetDialogs::openFile(const QString& title, const QString& startFolder,
                                               const QStringList& nameFilters)
{
    // Qt takes the filters as one string separated by ";;": {"Images (*.png)", "Text (*.txt)"}
    // becomes "Images (*.png);;Text (*.txt)". An empty list gives an empty string, which means no
    // filter.
    const QString file = QFileDialog::getOpenFileName(QApplication::activeWindow(), title, startFolder,
                                                      nameFilters.join(QStringLiteral(";;")));
    if (file.isEmpty())
        return std::nullopt;
    return file;
}

QStringList WidgetDialogs::openItems(const QString& title, const QString& acceptLabel, bool allowFolders,
                                     const QStringList& nameFilters)
{
    // Folders and files together need Qt's own panel, which lets one selection hold both.
    AnyItemDialog panel(QApplication::activeWindow(), title);
    panel.acceptsFolders = allowFolders;
    // Chosen before the mode, filters and label are set, since Qt wants options in place before
    // other properties. Without folders the platform's native panel may be used.
    if (allowFolders)
        panel.setOption(QFileDialog::DontUseNativeDialog);
    panel.setFileMode(QFileDialog::ExistingFiles);
    if (!nameFilters.isEmpty())
        panel.setNameFilters(nameFilters);
    if (!acceptLabel.isEmpty())
        panel.setLabelText(QFileDialog::Accept, acceptLabel);
    if (panel.exec() != QDialog::Accepted)
        return {};
    // `chosen` is filled only by the folder-accepting path; after an ordinary accept the answer is
    // in selectedFiles().
    return panel.chosen.isEmpty() ? panel.selectedFiles() : panel.chosen;
}

std::optional<QString> WidgetDialogs::textInput(const QString& title, const QString& message,
                                                const QString& defaultValue)
{
    return labelledTextInput(title, message, defaultValue, QStringLiteral("OK"));
}

// Adds a line edit to a message box. Accepting with the field cleared returns an empty string,
// while Cancel, Escape or closing returns nullopt, so callers can tell the two apart.
std::optional<QString> WidgetDialogs::labelledTextInput(const QString& title, const QString& message,
                                                        const QString& defaultValue, const QString& acceptLabel)
{
    QMessageBox box(QMessageBox::NoIcon, title, title, QMessageBox::NoButton, QApplication::activeWindow());
    box.setInformativeText(message);
    QPushButton* ok = box.addButton(acceptLabel, QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(cancel);
    auto* field = new QLineEdit(defaultValue, &box);
    field->setFixedSize(320, 24);
    // The field goes below the texts, in the buttons' row, and the buttons one row down.
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    auto* buttons = box.findChild<QDialogButtonBox*>();
    // The rearrangement depends on how QMessageBox lays itself out internally, so each part is
    // checked before anything moves.
    if (grid && buttons && grid->indexOf(buttons) >= 0) {
        int row = 0, column = 0, rows = 1, columns = 1;
        grid->getItemPosition(grid->indexOf(buttons), &row, &column, &rows, &columns);
        // This only takes the buttons out of the layout; the box still owns them. If they were at
        // row 3 spanning two columns, the field takes row 3 with the same span and the buttons go
        // to row 4.
        grid->removeWidget(buttons);
        grid->addWidget(field, row, column, 1, columns);
        grid->addWidget(buttons, row + 1, column, rows, columns);
    }
    // Typing goes straight into the field, and Enter still triggers the default button.
    field->setFocus();
    box.exec();
    if (box.clickedButton() != ok)
        return std::nullopt;
    return field->text();
}
