// The search's wait as the user sees it: the modal waiting dialog with its Cancel button.
#pragma once

#include "EventDashboard/logical/EventDashboardMgr.h"

namespace EventDashboard {

// A waiter for CEventSearchMgr::setWaiter: the dialog over the manager's window, closed when the
// task is over, by Cancel or Escape, by stopWaiting(), or with the window.
CEventSearchMgr::Waiter searchWaitDialog();

} // namespace EventDashboard
