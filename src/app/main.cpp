#include "app/MainWindow.h"
#include "views/platform/WidgetDialogs.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("DUZIVE"));
    WidgetDialogs::install();
    MainWindow window;
    window.show();
    return QApplication::exec();
}
