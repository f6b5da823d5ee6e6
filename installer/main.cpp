#include "views/dialogs/WidgetDialogs.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("DuziveInstaller"));
    WidgetDialogs::install();
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("DUZIVE Installer"));
    window.resize(640, 480);
    window.show();
    return QApplication::exec();
}
