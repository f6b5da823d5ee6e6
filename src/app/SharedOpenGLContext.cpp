#include "app/SharedOpenGLContext.h"

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QSurfaceFormat>

// Qt Gui's setter of the shared context (not in its public headers), which the GUI
// application calls itself when the sharing is asked for before it exists.
QT_BEGIN_NAMESPACE
void qt_gl_set_global_share_context(QOpenGLContext* context);
QT_END_NAMESPACE

namespace SharedOpenGLContext {

void ensure()
{
    if (QOpenGLContext::globalShareContext() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    // Contexts made from now on (the web engine's views) share with the global one.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    auto* context = new QOpenGLContext(QCoreApplication::instance());
    context->setFormat(QSurfaceFormat::defaultFormat());
    context->create();
    qt_gl_set_global_share_context(context);
}

} // namespace SharedOpenGLContext
