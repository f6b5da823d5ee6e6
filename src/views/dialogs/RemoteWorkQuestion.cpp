/*
 * Puts up a message box for each question and returns at once; the answer travels later through
 * `reply`, when the box finishes. install() registers the asker under its interface, where
 * ServiceRegistry holds it.
 */
#include "views/dialogs/RemoteWorkQuestion.h"

#include "services/foundation/RemoteWorkConfirmation.h"
#include "platform/ServiceRegistry.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace RemoteWorkQuestion {

namespace {

class Box final : public RemoteWorkConfirmation::Asker {
public:
    void ask(const QString& title, const QString& text, RemoteWorkConfirmation::Reply reply,
             std::shared_ptr<RemoteWorkConfirmation::OpenQuestion> question) override;
};

void Box::ask(const QString& title, const QString& text, RemoteWorkConfirmation::Reply reply,
              std::shared_ptr<RemoteWorkConfirmation::OpenQuestion> question)
{
    auto* box = new QMessageBox(QMessageBox::Question, title, text, QMessageBox::NoButton, QApplication::activeWindow());
    QPushButton* allow = box->addButton(QStringLiteral("Allow"), QMessageBox::AcceptRole);
    QPushButton* other = box->addButton(QStringLiteral("Don't Allow"), QMessageBox::RejectRole);
    box->setDefaultButton(allow);
    // Escape counts as the refusing button.
    box->setEscapeButton(other);
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Only a click on Allow replies true; any other way of closing, including the withdrawal
    // below, replies false.
    QObject::connect(box, &QMessageBox::finished, box, [box, allow, reply] { reply(box->clickedButton() == allow); });
    // Once the worker no longer waits (its run was stopped, the deadline passed) the box
    // goes away unanswered.
    question->onWithdrawn([box = QPointer<QMessageBox>(box)] {
        // The box deletes itself on closing, so a withdrawal after the answer finds a null pointer
        // and does nothing.
        if (box)
            box->reject();
    });
    box->open();
}

} // namespace

void install()
{
    ServiceRegistry::set<RemoteWorkConfirmation::Asker>(std::make_shared<Box>());
}

} // namespace RemoteWorkQuestion
