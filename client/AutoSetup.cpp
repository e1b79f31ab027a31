// --auto-setup steps for the loaded modules.
#include "AutoSetup.h"

namespace EventDashClient {

// AUTO-SETUP HOOK: the dashboard's steps go here (open the module's setup dialog through
// onConfigBtnClicked, choose the first device, press Save, wait for the search to end, then call
// done(true, {}) -- or done(false, "<what went wrong, for the user>")).
ClientWindow::AutoSetupHook makeAutoSetupHook()
{
    return {};
}

} // namespace EventDashClient
