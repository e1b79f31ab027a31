// Finds the window a dialog raised on behalf of an object should be parented to.
#include "TarnelGUIToolkit/ParentWindow.h"

#include <QApplication>
#include <QWidget>

namespace TarnelGUIToolkit {

QWidget* GetParentWindow(QObject* object)
{
    for (QObject* o = object; o; o = o->parent()) {
        if (o->isWidgetType())
            return static_cast<QWidget*>(o)->window();
    }
    return QApplication::activeWindow();
}

} // namespace TarnelGUIToolkit
