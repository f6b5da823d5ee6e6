#include "views/platform/WidgetDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

void WidgetDialogs::install()
{
    Dialogs::install(std::make_shared<WidgetDialogs>());
}

void WidgetDialogs::alert(const QString& title, const QString& message)
{
    QMessageBox box(QMessageBox::Warning, title, message, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

bool WidgetDialogs::question(const QString& title, const QString& message, const QString& defaultButton,
                             const QString& otherButton)
{
    QMessageBox box(QMessageBox::Question, title, message, QMessageBox::NoButton, QApplication::activeWindow());
    QPushButton* accept = box.addButton(defaultButton, QMessageBox::AcceptRole);
    QPushButton* other = box.addButton(otherButton, QMessageBox::RejectRole);
    box.setDefaultButton(accept);
    box.setEscapeButton(other);
    box.exec();
    return box.clickedButton() == accept;
}

std::optional<QString> WidgetDialogs::openFolder(const QString& title, const QString& startFolder,
                                                 const QString& acceptLabel)
{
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
    const QString file = QFileDialog::getOpenFileName(QApplication::activeWindow(), title, startFolder,
                                                      nameFilters.join(QStringLiteral(";;")));
    if (file.isEmpty())
        return std::nullopt;
    return file;
}
