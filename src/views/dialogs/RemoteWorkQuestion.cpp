#include "views/dialogs/RemoteWorkQuestion.h"

#include "platform/Clock.h"
#include "services/foundation/RemoteWorkConfirmation.h"
#include "platform/ServiceRegistry.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace RemoteWorkQuestion {

namespace {

class Box final : public RemoteWorkConfirmation::Asker {
public:
    void ask(const QString& title, const QString& text, RemoteWorkConfirmation::Reply reply) override;
};

void Box::ask(const QString& title, const QString& text, RemoteWorkConfirmation::Reply reply)
{
    auto* box = new QMessageBox(QMessageBox::Question, title, text, QMessageBox::NoButton, QApplication::activeWindow());
    QPushButton* allow = box->addButton(QStringLiteral("Allow"), QMessageBox::AcceptRole);
    QPushButton* other = box->addButton(QStringLiteral("Don't Allow"), QMessageBox::RejectRole);
    box->setDefaultButton(allow);
    box->setEscapeButton(other);
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Past the deadline the worker no longer waits: the box goes away unanswered.
    std::shared_ptr<void> deadline
        = Clock::shared().singleShot(RemoteWorkConfirmation::kAnswerDeadline, box, [box] { box->reject(); });
    QObject::connect(box, &QMessageBox::finished, box, [box, allow, reply, deadline] {
        reply(box->clickedButton() == allow);
    });
    box->open();
}

} // namespace

void install()
{
    ServiceRegistry::set<RemoteWorkConfirmation::Asker>(std::make_shared<Box>());
}

} // namespace RemoteWorkQuestion
