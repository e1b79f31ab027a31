// --auto-setup: the module-specific steps the client runs after its window is shown.
#pragma once

#include "ClientWindow.h"

namespace EventDashClient {

// The hook that eventdash-client installs on its window for --auto-setup
// (ClientWindow::AutoSetupHook says what it must do). An empty function means no automatic setup is
// available; --auto-setup then fails with a message.
ClientWindow::AutoSetupHook makeAutoSetupHook();

} // namespace EventDashClient
