#pragma once

#include <QPointF>

class PanelResizeHandle;

// Drags a resize handle by `translation` from its centre: press, one move, release, as
// a mouse would send them.
void dragPanelHandle(PanelResizeHandle* handle, QPointF translation);
