// Runs a member function on Qt's global thread pool while a modal waiting dialog keeps the GUI alive.
#pragma once

#include "TarnelGUIToolkit/ChaseDialog.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <QtConcurrent/QtConcurrentRun>

class QWidget;

namespace TarnelGUIToolkit {

// Reached as CUiSingleton<CWaitWatcher>::Instance(). GUI thread only; one wait at a time per caller.
class CWaitWatcher : public QObject {
    Q_OBJECT
public:
    CWaitWatcher() = default;

    // Calls (obj->*fn)(arg1, arg2) on a worker (the arguments are copied into the task), shows a
    // CChaseDialog until it has finished and returns its result. The task is never cancelled:
    // when the dialog ends early, this still waits for the result.
    template <class Obj, class Fn, class Arg1, class Arg2>
    bool execWithChase(Obj* obj, Fn fn, const Arg1& arg1, const Arg2& arg2, QWidget* parent,
                       const QString& gifPath, const QString& text)
    {
        CChaseDialog dialog(parent, gifPath, text, false);
        QFutureWatcher<bool> watcher;   // declared after the dialog: destroyed first
        QObject::connect(&watcher, SIGNAL(finished()), &dialog, SLOT(OnImmediatelyStopChase()));
        QFuture<bool> future = QtConcurrent::run(obj, fn, arg1, arg2);
        watcher.setFuture(future);
        // A task that is already over would otherwise rely on the queued report alone.
        if (future.isFinished())
            dialog.OnImmediatelyStopChase();
        dialog.exec();
        future.waitForFinished();
        return future.result();
    }
};

} // namespace TarnelGUIToolkit
