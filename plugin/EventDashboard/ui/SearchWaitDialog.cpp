// The search's modal waiting dialog over the host toolkit's chase dialog.
#include "EventDashboard/ui/SearchWaitDialog.h"

#include "TarnelGUIToolkit/ChaseDialog.h"
#include "TarnelGUIToolkit/ParentWindow.h"
#include "TarnelGUIToolkit/UiSingleton.h"
#include "TarnelGUIToolkit/WaitWatcher.h"

#include <QPointer>

namespace EventDashboard {
namespace {

const char* const kLoadingGif = ":/Tarnel/Dialog/Images/Public/Control/Dialog/Loading.gif";

bool waitBehindDialog(const QFuture<void>& future, CEventSearchMgr* manager, const QString& text)
{
    QPointer<TarnelGUIToolkit::CChaseDialog> shown;
    // Ties the stop request to this wait only: the connection goes with `thisWait`, or with the
    // manager when the dialog's event loop deletes it.
    QObject thisWait;
    QObject::connect(manager, &CEventSearchMgr::stopWaiting, &thisWait, [&shown] {
        if (shown)
            shown->OnImmediatelyStopChase();
    });
    return TarnelGUIToolkit::CUiSingleton<TarnelGUIToolkit::CWaitWatcher>::Instance().execWithChase(
        future, TarnelGUIToolkit::GetParentWindow(manager), QString::fromLatin1(kLoadingGif), text,
        true, &shown);
}

} // namespace

CEventSearchMgr::Waiter searchWaitDialog()
{
    return waitBehindDialog;
}

} // namespace EventDashboard
