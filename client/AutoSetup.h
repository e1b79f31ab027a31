// --auto-setup: the module-specific steps the client runs after its window is shown.
#pragma once

#include "ClientWindow.h"

#include <functional>

namespace EventDashClient {

// The hook that eventdash-client installs on its window for --auto-setup
// (ClientWindow::AutoSetupHook says what it must do). An empty function means no automatic setup is
// available; --auto-setup then fails with a message.
ClientWindow::AutoSetupHook makeAutoSetupHook();

// Calls `then` once the loaded module has settled: no object of its widget has the property
// "searchPending" set (a dashboard searching on load sets it until that search has ended, drawn
// or failed). Looks every 100 ms, at most `timeoutMs`; `then(false)` after the time-out.
void whenModuleSettled(ClientWindow& window, std::function<void(bool settled)> then,
                       int timeoutMs = 180000);

} // namespace EventDashClient
