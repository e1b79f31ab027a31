// Runs a member function on Qt's global thread pool while a modal waiting dialog keeps the GUI
// alive.
#pragma once

#include "TarnelGUIToolkit/ChaseDialog.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtConcurrent/QtConcurrentRun>

class QWidget;

namespace TarnelGUIToolkit {

// Reached as CUiSingleton<CWaitWatcher>::Instance(). GUI thread only; one wait at a time per
// caller.
class CWaitWatcher : public QObject
{
    Q_OBJECT
public:
    CWaitWatcher() = default;

    // Calls (obj->*fn)(arg1, arg2) on a worker (the arguments are copied into the task), shows a
    // CChaseDialog until it has finished and returns its result. The task is never cancelled:
    // when the dialog ends early, this still waits for the result.
    // The dialog lives on the heap: `parent` (and with it the dialog) may be deleted from the
    // dialog's own event loop, e.g. when the user closes the window during the wait. `obj` may be
    // deleted then too, provided its destructor waits for the task (the result is kept by the
    // future).
    template <class Obj, class Fn, class Arg1, class Arg2>
    bool execWithChase(Obj* obj, Fn fn, const Arg1& arg1, const Arg2& arg2, QWidget* parent,
                       const QString& gifPath, const QString& text)
    {
        QPointer<CChaseDialog> dialog = new CChaseDialog(parent, gifPath, text, false);
        QFutureWatcher<bool> watcher;
        QObject::connect(&watcher, SIGNAL(finished()), dialog.data(),
                         SLOT(OnImmediatelyStopChase()));
        QFuture<bool> future = QtConcurrent::run(obj, fn, arg1, arg2);
        watcher.setFuture(future);
        // A task that is already over would otherwise rely on the queued report alone.
        if (future.isFinished())
            dialog->OnImmediatelyStopChase();
        dialog->exec(); // QDialog::exec copes with its dialog being deleted meanwhile
        future.waitForFinished();
        delete dialog.data(); // null when the parent took it along
        return future.result();
    }
};

} // namespace TarnelGUIToolkit
