// Shows a modal waiting dialog while a task runs on a worker, without the GUI thread ever waiting
// for it.
#pragma once

#include "TarnelGUIToolkit/ChaseDialog.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace TarnelGUIToolkit {

// Reached as CUiSingleton<CWaitWatcher>::Instance(). GUI thread only.
class CWaitWatcher : public QObject
{
    Q_OBJECT
public:
    CWaitWatcher() = default;

    // Shows a CChaseDialog until `future` has finished and returns true then; its result is read
    // from the future. Returns false at once when the wait ended first: the user cancelled
    // (Cancel, Escape, closing it; only with userCanCancel), someone called the dialog's
    // OnImmediatelyStopChase(), or the dialog went with its parent. The task is not waited for
    // then: it must own whatever it writes. `shown` (may be null) points at the dialog while it
    // is open, for a caller that ends the wait from elsewhere.
    // The dialog lives on the heap: `parent` (and with it the dialog) may be deleted from the
    // dialog's own event loop, e.g. when the user closes the window during the wait.
    template <class T>
    bool execWithChase(const QFuture<T>& future, QWidget* parent, const QString& gifPath,
                       const QString& text, bool userCanCancel,
                       QPointer<CChaseDialog>* shown = nullptr)
    {
        QPointer<CChaseDialog> dialog = new CChaseDialog(parent, gifPath, text, userCanCancel);
        if (shown)
            *shown = dialog;
        QFutureWatcher<T> watcher;
        QObject::connect(&watcher, SIGNAL(finished()), dialog.data(),
                         SLOT(OnImmediatelyStopChase()));
        watcher.setFuture(future);
        // A task that is already over would otherwise rely on the queued report alone.
        if (future.isFinished())
            dialog->OnImmediatelyStopChase();
        const int answer = dialog->exec(); // QDialog::exec copes with its dialog being deleted
        const bool deleted = dialog.isNull();
        delete dialog.data(); // null when the parent took it along
        return !deleted && answer == QDialog::Accepted && future.isFinished();
    }
};

} // namespace TarnelGUIToolkit
