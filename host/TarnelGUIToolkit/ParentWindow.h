// Finds the window a dialog raised on behalf of an object should be parented to.
#pragma once

class QObject;
class QWidget;

namespace TarnelGUIToolkit {

// The top-level window of the nearest QWidget among `object` and its QObject ancestors; when
// there is none, the application's active window; null when there is no window at all.
QWidget* GetParentWindow(QObject* object);

} // namespace TarnelGUIToolkit
