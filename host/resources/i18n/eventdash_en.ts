<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB" sourcelanguage="en">
<context>
    <name>EventDashClient</name>
    <message>
        <source>The dashboard&apos;s first search did not end in time.</source>
        <translation>The dashboard&apos;s first search did not end in time.</translation>
    </message>
    <message>
        <source>No AI module in &quot;%1&quot; can write a report.</source>
        <translation>No AI module in &quot;%1&quot; can write a report.</translation>
    </message>
    <message>
        <source>The list of devices cannot be read: %1</source>
        <translation>The list of devices cannot be read: %1</translation>
    </message>
    <message>
        <source>The password of device &quot;%1&quot; should be in the environment variable %2, which is not set; you will be asked for it.</source>
        <translation>The password of device &quot;%1&quot; should be in the environment variable %2, which is not set; you will be asked for it.</translation>
    </message>
    <message>
        <source>The texts for the language &quot;%1&quot; are missing; some texts may show as internal names.</source>
        <translation>The texts for the language &quot;%1&quot; are missing; some texts may show as internal names.</translation>
    </message>
    <message>
        <source>The texts for the language &quot;%1&quot; are missing; the texts are shown in English.</source>
        <translation>The texts for the language &quot;%1&quot; are missing; the texts are shown in English.</translation>
    </message>
    <message>
        <source>Event Dashboard</source>
        <translation>Event Dashboard</translation>
    </message>
    <message>
        <source>The log file in &quot;%1&quot; cannot be written.</source>
        <translation>The log file in &quot;%1&quot; cannot be written.</translation>
    </message>
    <message>
        <source>Password for %1</source>
        <translation>Password for %1</translation>
    </message>
    <message>
        <source>The device refused the last password.</source>
        <translation>The device refused the last password.</translation>
    </message>
    <message>
        <source>Password of user &quot;%1&quot; on device &quot;%2&quot; (%3):</source>
        <translation>Password of user &quot;%1&quot; on device &quot;%2&quot; (%3):</translation>
    </message>
    <message>
        <source>Remember the password in the desktop&apos;s keyring</source>
        <translation>Remember the password in the desktop&apos;s keyring</translation>
    </message>
    <message>
        <source>Event Dashboard is already running for &quot;%1&quot;; its window was brought to the front.</source>
        <translation>Event Dashboard is already running for &quot;%1&quot;; its window was brought to the front.</translation>
    </message>
    <message>
        <source>another eventdash-client (process %1) uses the data folder &quot;%2&quot;.</source>
        <translation>another eventdash-client (process %1) uses the data folder &quot;%2&quot;.</translation>
    </message>
</context>
<context>
    <name>EventDashClient::ClientWindow</name>
    <message>
        <source>The client&apos;s images and themes are missing from this build.</source>
        <translation>The client&apos;s images and themes are missing from this build.</translation>
    </message>
    <message>
        <source>Event Dashboard</source>
        <translation>Event Dashboard</translation>
    </message>
    <message>
        <source>The client&apos;s window icon is missing.</source>
        <translation>The client&apos;s window icon is missing.</translation>
    </message>
    <message>
        <source>The client&apos;s dark theme could not be found; the window uses the plain look.</source>
        <translation>The client&apos;s dark theme could not be found; the window uses the plain look.</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Minimise</source>
        <translation>Minimise</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>No AI module is loaded yet.</source>
        <translation>No AI module is loaded yet.</translation>
    </message>
    <message>
        <source>Hide these messages</source>
        <translation>Hide these messages</translation>
    </message>
    <message>
        <source>The icon of the AI module &quot;%1&quot; is missing.</source>
        <translation>The icon of the AI module &quot;%1&quot; is missing.</translation>
    </message>
    <message>
        <source>No AI module could be loaded. The messages below say why.</source>
        <translation>No AI module could be loaded. The messages below say why.</translation>
    </message>
    <message>
        <source>No AI module could be loaded.</source>
        <translation>No AI module could be loaded.</translation>
    </message>
    <message>
        <source>Automatic setup is not available for the loaded modules.</source>
        <translation>Automatic setup is not available for the loaded modules.</translation>
    </message>
    <message>
        <source>Automatic setup needs an AI module, but none is loaded.</source>
        <translation>Automatic setup needs an AI module, but none is loaded.</translation>
    </message>
    <message>
        <source>The window could not be drawn.</source>
        <translation>The window could not be drawn.</translation>
    </message>
    <message>
        <source>The screenshot &quot;%1&quot; cannot be written: %2</source>
        <translation>The screenshot &quot;%1&quot; cannot be written: %2</translation>
    </message>
    <message>
        <source>Opens the settings of the module shown.</source>
        <translation>Opens the settings of the module shown.</translation>
    </message>
    <message>
        <source>Minimises the window.</source>
        <translation>Minimises the window.</translation>
    </message>
    <message>
        <source>Closes the client.</source>
        <translation>Closes the client.</translation>
    </message>
    <message>
        <source>Maximise</source>
        <translation>Maximise</translation>
    </message>
    <message>
        <source>Makes the window fill the screen, or restores its size.</source>
        <translation>Makes the window fill the screen, or restores its size.</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Restore</translation>
    </message>
    <message>
        <source>Event Dashboard — %1</source>
        <translation>Event Dashboard — %1</translation>
    </message>
    <message>
        <source>Client settings</source>
        <translation>Client settings</translation>
    </message>
    <message>
        <source>Opens the client&apos;s settings: language and devices.</source>
        <translation>Opens the client&apos;s settings: language and devices.</translation>
    </message>
    <message>
        <source>Devices</source>
        <translation>Devices</translation>
    </message>
    <message>
        <source>Adds, edits, checks and removes the devices.</source>
        <translation>Adds, edits, checks and removes the devices.</translation>
    </message>
</context>
<context>
    <name>EventDashClient::PasswordPrompt</name>
    <message>
        <source>Device password</source>
        <translation>Device password</translation>
    </message>
    <message>
        <source>Password of user &quot;%1&quot; on device &quot;%2&quot; (%3):</source>
        <translation>Password of user &quot;%1&quot; on device &quot;%2&quot; (%3):</translation>
    </message>
</context>
<context>
    <name>EventDashClient::PluginLoader</name>
    <message>
        <source>its name is not lib&lt;name&gt;.so</source>
        <translation>its name is not lib&lt;name&gt;.so</translation>
    </message>
    <message>
        <source>it cannot be read</source>
        <translation>it cannot be read</translation>
    </message>
    <message>
        <source>it is a link to a file elsewhere</source>
        <translation>it is a link to a file elsewhere</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>it is not a regular file</translation>
    </message>
    <message>
        <source>The module folder &quot;%1&quot; is not a full path, so no AI module was loaded.</source>
        <translation>The module folder &quot;%1&quot; is not a full path, so no AI module was loaded.</translation>
    </message>
    <message>
        <source>The module folder &quot;%1&quot; does not exist, so no AI module was loaded.</source>
        <translation>The module folder &quot;%1&quot; does not exist, so no AI module was loaded.</translation>
    </message>
    <message>
        <source>The module folder &quot;%1&quot; was not used because %2.</source>
        <translation>The module folder &quot;%1&quot; was not used because %2.</translation>
    </message>
    <message>
        <source>No AI module was found in the folder &quot;%1&quot;.</source>
        <translation>No AI module was found in the folder &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>The module file &quot;%1&quot; was not loaded because %2.</source>
        <translation>The module file &quot;%1&quot; was not loaded because %2.</translation>
    </message>
    <message>
        <source>The module file &quot;%1&quot; could not be loaded (%2).</source>
        <translation>The module file &quot;%1&quot; could not be loaded (%2).</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; is not an AI module of this client and was skipped.</source>
        <translation>The file &quot;%1&quot; is not an AI module of this client and was skipped.</translation>
    </message>
    <message>
        <source>The AI module &quot;%1&quot; did not start and was skipped.</source>
        <translation>The AI module &quot;%1&quot; did not start and was skipped.</translation>
    </message>
    <message>
        <source>The AI module &quot;%1&quot; is loaded twice; the copy in &quot;%2&quot; was skipped.</source>
        <translation>The AI module &quot;%1&quot; is loaded twice; the copy in &quot;%2&quot; was skipped.</translation>
    </message>
    <message>
        <source>The AI module &quot;%1&quot; has nothing to show and was skipped.</source>
        <translation>The AI module &quot;%1&quot; has nothing to show and was skipped.</translation>
    </message>
    <message>
        <source>it belongs to another user</source>
        <translation>it belongs to another user</translation>
    </message>
    <message>
        <source>other users may change it</source>
        <translation>other users may change it</translation>
    </message>
</context>
<context>
    <name>EventDashboard</name>
    <message>
        <source>The report of every device takes no device, event types or bucket of its own.</source>
        <translation>The report of every device takes no device, event types or bucket of its own.</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>Written, but %1 of %2 devices did not answer: %3.</source>
        <translation>Written, but %1 of %2 devices did not answer: %3.</translation>
    </message>
    <message>
        <source>Today</source>
        <translation>Today</translation>
    </message>
    <message>
        <source>Yesterday</source>
        <translation>Yesterday</translation>
    </message>
    <message>
        <source>This week</source>
        <translation>This week</translation>
    </message>
    <message>
        <source>Last week</source>
        <translation>Last week</translation>
    </message>
    <message>
        <source>This month</source>
        <translation>This month</translation>
    </message>
    <message>
        <source>Last month</source>
        <translation>Last month</translation>
    </message>
    <message>
        <source>Last 7 days</source>
        <translation>Last 7 days</translation>
    </message>
    <message>
        <source>Last 31 days</source>
        <translation>Last 31 days</translation>
    </message>
    <message>
        <source>Last 90 days</source>
        <translation>Last 90 days</translation>
    </message>
    <message>
        <source>Last 12 months</source>
        <translation>Last 12 months</translation>
    </message>
    <message>
        <source>Custom range</source>
        <translation>Custom range</translation>
    </message>
    <message>
        <source>By hour</source>
        <translation>By hour</translation>
    </message>
    <message>
        <source>By day</source>
        <translation>By day</translation>
    </message>
    <message>
        <source>By week</source>
        <translation>By week</translation>
    </message>
    <message>
        <source>By month</source>
        <translation>By month</translation>
    </message>
    <message>
        <source>The settings file &quot;%1&quot; is in use by another program; try again later.</source>
        <translation>The settings file &quot;%1&quot; is in use by another program; try again later.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not an event type key.</source>
        <translation>&quot;%1&quot; is not an event type key.</translation>
    </message>
    <message>
        <source>%1 devices are called &quot;%2&quot;; name one by its GUID (see --list-devices).</source>
        <translation>%1 devices are called &quot;%2&quot;; name one by its GUID (see --list-devices).</translation>
    </message>
    <message>
        <source>At most %1 event types can be shown.</source>
        <translation>At most %1 event types can be shown.</translation>
    </message>
    <message>
        <source>No device is registered yet (see --add-device).</source>
        <translation>No device is registered yet (see --add-device).</translation>
    </message>
    <message>
        <source>No registered device is called &quot;%1&quot; (see --list-devices).</source>
        <translation>No registered device is called &quot;%1&quot; (see --list-devices).</translation>
    </message>
    <message>
        <source>The list of devices cannot be read: %1</source>
        <translation>The list of devices cannot be read: %1</translation>
    </message>
    <message>
        <source>The period must be 7 or 31 days.</source>
        <translation>The period must be 7 or 31 days.</translation>
    </message>
    <message>
        <source>The report file &quot;%1&quot; must end in .csv, .pdf or .png.</source>
        <translation>The report file &quot;%1&quot; must end in .csv, .pdf or .png.</translation>
    </message>
    <message>
        <source>The search failed: %1</source>
        <translation>The search failed: %1</translation>
    </message>
    <message>
        <source>No device was named.</source>
        <translation>No device was named.</translation>
    </message>
    <message>
        <source>The device&apos;s dashboard settings could not be deleted: %1</source>
        <translation>The device&apos;s dashboard settings could not be deleted: %1</translation>
    </message>
    <message>
        <source>The device&apos;s stored dashboard figures could not be deleted.</source>
        <translation>The device&apos;s stored dashboard figures could not be deleted.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a period; the periods are %2.</source>
        <translation>&quot;%1&quot; is not a period; the periods are %2.</translation>
    </message>
    <message>
        <source>The period needs a first and a last day, the first not after the last.</source>
        <translation>The period needs a first and a last day, the first not after the last.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a bucket; the buckets are hour, day, week and month.</source>
        <translation>&quot;%1&quot; is not a bucket; the buckets are hour, day, week and month.</translation>
    </message>
    <message>
        <source>A report has one period: the days or a picked period, not both.</source>
        <translation>A report has one period: the days or a picked period, not both.</translation>
    </message>
    <message>
        <source>This period cannot be counted by %1 (by %2 it can).</source>
        <translation>This period cannot be counted by %1 (by %2 it can).</translation>
    </message>
    <message>
        <source>The period has not begun yet.</source>
        <translation>The period has not begun yet.</translation>
    </message>
</context>
<context>
    <name>EventDashboard::CChartTableToggle</name>
    <message>
        <source>Select all</source>
        <translation>Select all</translation>
    </message>
    <message>
        <source>Selects every row of the table.</source>
        <translation>Selects every row of the table.</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Event type</source>
        <translation>Event type</translation>
    </message>
    <message>
        <source>Events</source>
        <translation>Events</translation>
    </message>
    <message>
        <source>Events by day as a table</source>
        <translation>Events by day as a table</translation>
    </message>
    <message>
        <source>Events by day: show as table</source>
        <translation>Events by day: show as table</translation>
    </message>
    <message>
        <source>Events by type as a table</source>
        <translation>Events by type as a table</translation>
    </message>
    <message>
        <source>Events by type: show as table</source>
        <translation>Events by type: show as table</translation>
    </message>
    <message>
        <source>Share</source>
        <translation>Share</translation>
    </message>
    <message>
        <source>Show as chart</source>
        <translation>Show as chart</translation>
    </message>
    <message>
        <source>Show as table</source>
        <translation>Show as table</translation>
    </message>
    <message>
        <source>Total</source>
        <translation>Total</translation>
    </message>
    <message>
        <source>Trend</source>
        <translation>Trend</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>CountCutTip</source>
        <translation>At least this many: the device's answer cannot express a larger count.</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Events by weekday and hour as a table</source>
        <translation>Events by weekday and hour as a table</translation>
    </message>
    <message>
        <source>Events by weekday and hour: show as table</source>
        <translation>Events by weekday and hour: show as table</translation>
    </message>
    <message>
        <source>Weekday</source>
        <translation>Weekday</translation>
    </message>
</context>
<context>
    <name>EventDashboard::CDashboardBanner</name>
    <message>
        <source>AdviceUnreachable</source>
        <translation>Check that the device is on and reachable.</translation>
    </message>
    <message>
        <source>AdviceWrongPassword</source>
        <translation>Enter the current password to go on.</translation>
    </message>
    <message>
        <source>AdviceTimedOut</source>
        <translation>It may be busy; the dashboard tries again.</translation>
    </message>
    <message>
        <source>AdviceUnreadable</source>
        <translation>Check that its software supports the event statistics.</translation>
    </message>
    <message>
        <source>AdviceNoAnalysis</source>
        <translation>Choose an analysis device in the setup.</translation>
    </message>
    <message>
        <source>EnterPassword</source>
        <translation>Enter password…</translation>
    </message>
    <message>
        <source>RetryNow</source>
        <translation>Retry now</translation>
    </message>
    <message>
        <source>FailedAtNextTry</source>
        <translation>Failed at %1; next try at %2.</translation>
    </message>
    <message>
        <source>ShowingFiguresAsOf</source>
        <translation>The figures shown are as of %1 (%2).</translation>
    </message>
</context>
<context>
    <name>EventDashboard::CDashboardExporter</name>
    <message>
        <source>%1 to %2 (%3 days)</source>
        <translation>%1 to %2 (%3 days)</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>Device: %1</source>
        <translation>Device: %1</translation>
    </message>
    <message>
        <source>Event Dashboard report</source>
        <translation>Event Dashboard report</translation>
    </message>
    <message>
        <source>Event type</source>
        <translation>Event type</translation>
    </message>
    <message>
        <source>Events</source>
        <translation>Events</translation>
    </message>
    <message>
        <source>Events by day</source>
        <translation>Events by day</translation>
    </message>
    <message>
        <source>Events by task</source>
        <translation>Events by task</translation>
    </message>
    <message>
        <source>Events by type</source>
        <translation>Events by type</translation>
    </message>
    <message>
        <source>Fetched</source>
        <translation>Fetched</translation>
    </message>
    <message>
        <source>Fetched: %1</source>
        <translation>Fetched: %1</translation>
    </message>
    <message>
        <source>From</source>
        <translation>From</translation>
    </message>
    <message>
        <source>Key</source>
        <translation>Key</translation>
    </message>
    <message>
        <source>Most frequent event type</source>
        <translation>Most frequent event type</translation>
    </message>
    <message>
        <source>Period: %1</source>
        <translation>Period: %1</translation>
    </message>
    <message>
        <source>Previous period</source>
        <translation>Previous period</translation>
    </message>
    <message>
        <source>Task</source>
        <translation>Task</translation>
    </message>
    <message>
        <source>Task ID</source>
        <translation>Task ID</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; cannot be written: %2</source>
        <translation>The file &quot;%1&quot; cannot be written: %2</translation>
    </message>
    <message>
        <source>The file name &quot;%1&quot; must end in .csv, .png or .pdf.</source>
        <translation>The file name &quot;%1&quot; must end in .csv, .png or .pdf.</translation>
    </message>
    <message>
        <source>The picture of the dashboard cannot be made.</source>
        <translation>The picture of the dashboard cannot be made.</translation>
    </message>
    <message>
        <source>To</source>
        <translation>To</translation>
    </message>
    <message>
        <source>Total</source>
        <translation>Total</translation>
    </message>
    <message>
        <source>Total: %1 (%2)</source>
        <translation>Total: %1 (%2)</translation>
    </message>
    <message>
        <source>Trend</source>
        <translation>Trend</translation>
    </message>
    <message>
        <source>no PDF page</source>
        <translation>no PDF page</translation>
    </message>
    <message>
        <source>Compared with</source>
        <translation>Compared with</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>Partial</source>
        <translation>Partial</translation>
    </message>
    <message>
        <source>Unusual</source>
        <translation>Unusual</translation>
    </message>
    <message>
        <source>A count marked &gt;= reached 2147483647, the most the device's answer can express; it may have been more.</source>
        <translation>A count marked &gt;= reached 2147483647, the most the device's answer can express; it may have been more.</translation>
    </message>
    <message>
        <source>A count marked ≥ reached 2,147,483,647, the most the device's answer can express; it may have been more.</source>
        <translation>A count marked ≥ reached 2,147,483,647, the most the device's answer can express; it may have been more.</translation>
    </message>
    <message>
        <source>Trends compare with %1 to %2, the same time %3 days earlier.</source>
        <translation>Trends compare with %1 to %2, the same time %3 days earlier.</translation>
    </message>
    <message>
        <source>Event Dashboard report — %1</source>
        <translation>Event Dashboard report — %1</translation>
    </message>
    <message>
        <source>Events by hour</source>
        <translation>Events by hour</translation>
    </message>
    <message>
        <source>Events by week</source>
        <translation>Events by week</translation>
    </message>
    <message>
        <source>Events by month</source>
        <translation>Events by month</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Events by weekday and hour</source>
        <translation>Events by weekday and hour</translation>
    </message>
    <message>
        <source>Weekday</source>
        <translation>Weekday</translation>
    </message>
    <message>
        <source>When events happen, %1 to %2, by hour</source>
        <translation>When events happen, %1 to %2, by hour</translation>
    </message>
</context>
<context>
    <name>EventDashboard::CDashboardStatusLine</name>
    <message>
        <source>RefreshNow</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>RefreshNowTip</source>
        <translation>Search the device&apos;s figures now (F5)</translation>
    </message>
    <message>
        <source>PeriodLast7Days</source>
        <translation>Last 7 days, %1</translation>
    </message>
    <message>
        <source>PeriodLast31Days</source>
        <translation>Last 31 days, %1</translation>
    </message>
    <message>
        <source>UpdatedAt</source>
        <translation>Updated %1</translation>
    </message>
    <message>
        <source>FiguresAsOf</source>
        <translation>As of %1 (%2)</translation>
    </message>
    <message>
        <source>NextRefreshAt</source>
        <translation>Next refresh %1</translation>
    </message>
</context>
<context>
    <name>EventDashboard::CEventDashboardDlg</name>
    <message>
        <source>The previous period could not be read.</source>
        <translation>The previous period could not be read.</translation>
    </message>
    <message>
        <source>SettingsMovedAside</source>
        <translation>The settings file %1 could not be read; it was kept as %2 and the settings are now saved in a fresh file.</translation>
    </message>
    <message>
        <source>SettingsInUse</source>
        <translation>The settings file %1 is in use by another program. The dashboard shows nothing stored until it is free and tries again every few seconds.</translation>
    </message>
    <message>
        <source>CacheMovedAside</source>
        <translation>The result cache %1 could not be read (%2); it was kept as %3 and a fresh one was started.</translation>
    </message>
    <message>
        <source>CacheInUse</source>
        <translation>The result cache %1 is in use by another program: the last figures are neither shown nor kept until it is free. The dashboard tries again every few seconds.</translation>
    </message>
    <message>
        <source>CacheUnavailable</source>
        <translation>The result cache %1 cannot be used (%2): the last figures are neither shown nor kept.</translation>
    </message>
    <message>
        <source>SettingsDamaged</source>
        <translation>The settings file %1 cannot be read (%2). The dashboard uses default settings; saving keeps the damaged file under a new name and starts a fresh one.</translation>
    </message>
    <message>
        <source>SettingsNotWritable</source>
        <translation>The settings file %1 cannot be used (%2). Settings cannot be saved until this is fixed.</translation>
    </message>
    <message>
        <source>LoadingFigures</source>
        <translation>Loading…</translation>
    </message>
    <message>
        <source>NoFiguresYet</source>
        <translation>No figures yet: the device did not answer.</translation>
    </message>
    <message>
        <source>NoFiguresYetCancelled</source>
        <translation>No figures yet: the search was cancelled.</translation>
    </message>
    <message>
        <source>NoEventsLast7Days</source>
        <translation>No events of the selected types in the last 7 days</translation>
    </message>
    <message>
        <source>NoEventsLast31Days</source>
        <translation>No events of the selected types in the last 31 days</translation>
    </message>
    <message>
        <source>CSV file (*.csv)</source>
        <translation>CSV file (*.csv)</translation>
    </message>
    <message>
        <source>Export the dashboard</source>
        <translation>Export the dashboard</translation>
    </message>
    <message>
        <source>No filter</source>
        <translation>No filter</translation>
    </message>
    <message>
        <source>Filtered: %1 ✕</source>
        <translation>Filtered: %1 ✕</translation>
    </message>
    <message>
        <source>Shows all figures again (Esc).</source>
        <translation>Shows all figures again (Esc).</translation>
    </message>
    <message>
        <source>Filtered: %1</source>
        <translation>Filtered: %1</translation>
    </message>
    <message>
        <source>Press to show all figures again.</source>
        <translation>Press to show all figures again.</translation>
    </message>
    <message>
        <source>Events of %1</source>
        <translation>Events of %1</translation>
    </message>
    <message>
        <source>Filtered: the counts of task %1.</source>
        <translation>Filtered: the counts of task %1.</translation>
    </message>
    <message>
        <source>Filtered: only %1 is shown.</source>
        <translation>Filtered: only %1 is shown.</translation>
    </message>
    <message>
        <source>Filtered: each task&apos;s count of %1, most first.</source>
        <translation>Filtered: each task&apos;s count of %1, most first.</translation>
    </message>
    <message>
        <source>Export…</source>
        <translation>Export…</translation>
    </message>
    <message>
        <source>PDF report (*.pdf)</source>
        <translation>PDF report (*.pdf)</translation>
    </message>
    <message>
        <source>PNG picture (*.png)</source>
        <translation>PNG picture (*.png)</translation>
    </message>
    <message>
        <source>The dashboard was written to &quot;%1&quot;.</source>
        <translation>The dashboard was written to &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>Writes the shown figures to a CSV file, a PNG picture or a PDF report.</source>
        <translation>Writes the shown figures to a CSV file, a PNG picture or a PDF report.</translation>
    </message>
    <message>
        <source>SearchCancelled</source>
        <translation>Search cancelled.</translation>
    </message>
    <message>
        <source>SearchingTheDataFailed</source>
        <translation>Searching the data failed.</translation>
    </message>
    <message>
        <source>DISrACWDGYpcjcygGB</source>
        <translation>Total</translation>
    </message>
    <message>
        <source>Task</source>
        <translation>Task</translation>
    </message>
    <message>
        <source>RlDEpLwyacQciTuaX</source>
        <translation>Most frequent event</translation>
    </message>
    <message>
        <source>TheNumberOfDGXHXSVX</source>
        <translation>Number of events</translation>
    </message>
    <message>
        <source>Event</source>
        <translation>Event type</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>CrossTheCordonzUkSOYzrSg</source>
        <translation>Line Crossing</translation>
    </message>
    <message>
        <source>IntrusionDetection</source>
        <translation>Intrusion</translation>
    </message>
    <message>
        <source>RegionEntranceDetection</source>
        <translation>Region Entrance</translation>
    </message>
    <message>
        <source>RegionExitingDetection</source>
        <translation>Region Exiting</translation>
    </message>
    <message>
        <source>LoiteringDetection</source>
        <translation>Loitering</translation>
    </message>
    <message>
        <source>StopTestingMF8GGFLC</source>
        <translation>Illegal Parking</translation>
    </message>
    <message>
        <source>UnattendedBaggageDetection</source>
        <translation>Unattended Baggage</translation>
    </message>
    <message>
        <source>ObjectRemovalDetection</source>
        <translation>Object Removal</translation>
    </message>
    <message>
        <source>AndTesting</source>
        <translation>Getting Up</translation>
    </message>
    <message>
        <source>KeyPersonGettingUpAlarm</source>
        <translation>Key Person Getting Up</translation>
    </message>
    <message>
        <source>BrokenLineClimbingAlarm</source>
        <translation>Climbing</translation>
    </message>
    <message>
        <source>LeaveDetection</source>
        <translation>Leaving Position</translation>
    </message>
    <message>
        <source>ToiletTimeoutDetectibQLMdfqE</source>
        <translation>Toilet Overtime</translation>
    </message>
    <message>
        <source>SoundIntensityMutationDetection</source>
        <translation>Sudden Sound Change</translation>
    </message>
    <message>
        <source>NumberOfAbnormallNdBrLJxDA</source>
        <translation>People Number Change</translation>
    </message>
    <message>
        <source>YardTarryAlarm</source>
        <translation>Yard Overstay</translation>
    </message>
    <message>
        <source>VigorousExerciseTest</source>
        <translation>Violent Motion</translation>
    </message>
    <message>
        <source>PersonnelStandingTesdnCkILYn</source>
        <translation>Standing Up</translation>
    </message>
    <message>
        <source>SittingStill</source>
        <translation>Sitting Still</translation>
    </message>
    <message>
        <source>PlayMobilePhoneELjsJwAM</source>
        <translation>Playing with Phone</translation>
    </message>
    <message>
        <source>NonpoliceInvasionxaJBLpwn</source>
        <translation>Non-Officer Intrusion</translation>
    </message>
    <message>
        <source>ThePoliceWereNotPresvcpPvxQs</source>
        <translation>Officer Absent</translation>
    </message>
    <message>
        <source>AllOfASuddenFallOnThIpcQjJfE</source>
        <translation>Falling Down</translation>
    </message>
    <message>
        <source>ParabolicDetectionCwQRzMmDGw</source>
        <translation>Object Thrown</translation>
    </message>
    <message>
        <source>FastMovingDetection</source>
        <translation>Fast Moving</translation>
    </message>
    <message>
        <source>PeopleGatheringDetection</source>
        <translation>People Gathering</translation>
    </message>
    <message>
        <source>RegionalPeopleCountingAlarm</source>
        <translation>Regional People Counting</translation>
    </message>
    <message>
        <source>PhysicalConfrontatioEwtlGLsH</source>
        <translation>Physical Confrontation</translation>
    </message>
    <message>
        <source>TheNumberOfStatistics</source>
        <translation>People Counting Statistics</translation>
    </message>
    <message>
        <source>TimeoutDetectionaOuaHHF</source>
        <translation>Overstay</translation>
    </message>
    <message>
        <source>PhysicalConflictindoUPOVRiJK</source>
        <translation>Indoor Physical Conflict</translation>
    </message>
    <message>
        <source>CrowdSituationAnalysDePzebn</source>
        <translation>Crowd Situation Analysis</translation>
    </message>
    <message>
        <source>RpSpJqBszIUcicrQP</source>
        <translation>Uniform Detection</translation>
    </message>
    <message>
        <source>Tarnel_Client.SingleDetectionXqCDluVzfA.name</source>
        <translation>Person Left Alone</translation>
    </message>
    <message>
        <source>Total%1</source>
        <translation>Total: %1</translation>
    </message>
    <message>
        <source>StatisticsDate%1</source>
        <translation>Statistics date: %1</translation>
    </message>
    <message>
        <source>SetupButton</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>SetupButtonDescription</source>
        <translation>Choose the device, the event types, the period and the refresh interval.</translation>
    </message>
    <message>
        <source>NoSettingsYet</source>
        <translation>No settings yet</translation>
    </message>
    <message>
        <source>CountsCut</source>
        <translation>A count exceeded what the device's answer can express (2,147,483,647); it is shown as “≥ 2,147,483,647”.</translation>
    </message>
    <message>
        <source>CountCutNote</source>
        <translation>at least this many: the device's answer cannot express a larger count</translation>
    </message>
    <message>
        <source>HVPztbIpGtGwTNEBGw</source>
        <translation>Events by Type</translation>
    </message>
    <message>
        <source>ZciKMEDrkYrxDMsFP</source>
        <translation>Number of Events per Event Type</translation>
    </message>
    <message>
        <source>EventTime</source>
        <translation>Events by Day</translation>
    </message>
    <message>
        <source>CCvfNDIqCXAmHaWfwf</source>
        <translation>Number of Events per Day</translation>
    </message>
    <message>
        <source>TrRBgmngXNGrJSiHd</source>
        <translation>Events by Analysis Task</translation>
    </message>
    <message>
        <source>Events by Hour</source>
        <translation>Events by Hour</translation>
    </message>
    <message>
        <source>Number of Events per Hour</source>
        <translation>Number of Events per Hour</translation>
    </message>
    <message>
        <source>Events by Week</source>
        <translation>Events by Week</translation>
    </message>
    <message>
        <source>Number of Events per Week</source>
        <translation>Number of Events per Week</translation>
    </message>
    <message>
        <source>Events by Month</source>
        <translation>Events by Month</translation>
    </message>
    <message>
        <source>Number of Events per Month</source>
        <translation>Number of Events per Month</translation>
    </message>
    <message>
        <source>Zoomed: %1 ✕</source>
        <translation>Zoomed: %1 ✕</translation>
    </message>
    <message>
        <source>Not zoomed</source>
        <translation>Not zoomed</translation>
    </message>
    <message>
        <source>Shows the whole period again (Esc, or a double-click on the chart).</source>
        <translation>Shows the whole period again (Esc, or a double-click on the chart).</translation>
    </message>
    <message>
        <source>Zoomed: %1</source>
        <translation>Zoomed: %1</translation>
    </message>
    <message>
        <source>Press to show the whole period again.</source>
        <translation>Press to show the whole period again.</translation>
    </message>
    <message>
        <source>The stretch could not be read: %1</source>
        <translation>The stretch could not be read: %1</translation>
    </message>
    <message>
        <source>← All devices</source>
        <translation>← All devices</translation>
    </message>
    <message>
        <source>Back to the overview of all devices (Alt+Left).</source>
        <translation>Back to the overview of all devices (Alt+Left).</translation>
    </message>
    <message>
        <source>Back to all devices</source>
        <translation>Back to all devices</translation>
    </message>
    <message>
        <source>When events happen: events per weekday and hour</source>
        <translation>When events happen: events per weekday and hour</translation>
    </message>
    <message>
        <source>When events happen</source>
        <translation>When events happen</translation>
    </message>
    <message>
        <source>d MMM</source>
        <translation>d MMM</translation>
    </message>
    <message>
        <source>%1–%2, by hour</source>
        <translation>%1–%2, by hour</translation>
    </message>
</context>
<context>
    <name>EventDashboard::CEventDashboardWid</name>
    <message>
        <source>All devices</source>
        <translation>All devices</translation>
    </message>
</context>
<context>
    <name>EventDashboard::COverviewModel</name>
    <message>
        <source>figures of %1</source>
        <translation>figures of %1</translation>
    </message>
    <message>
        <source>figures of %1 %2</source>
        <translation>figures of %1 %2</translation>
    </message>
    <message>
        <source>Current</source>
        <translation>Current</translation>
    </message>
    <message>
        <source>Stale: %1</source>
        <translation>Stale: %1</translation>
    </message>
    <message>
        <source>Stale</source>
        <translation>Stale</translation>
    </message>
    <message>
        <source>Waiting for the device…</source>
        <translation>Waiting for the device…</translation>
    </message>
    <message>
        <source>Wrong password</source>
        <translation>Wrong password</translation>
    </message>
    <message>
        <source>No password</source>
        <translation>No password</translation>
    </message>
    <message>
        <source>Certificate not trusted</source>
        <translation>Certificate not trusted</translation>
    </message>
    <message>
        <source>Cannot be reached</source>
        <translation>Cannot be reached</translation>
    </message>
    <message>
        <source>Device error</source>
        <translation>Device error</translation>
    </message>
    <message>
        <source>%1; %2</source>
        <translation>%1; %2</translation>
    </message>
    <message>
        <source>%1, asking…</source>
        <translation>%1, asking…</translation>
    </message>
    <message>
        <source>No figures by day yet</source>
        <translation>No figures by day yet</translation>
    </message>
    <message numerus="yes">
        <source>%n day(s), %1 to %2 a day, last %3</source>
        <translation>
            <numerusform>%n day, %1 to %2 a day, last %3</numerusform>
            <numerusform>%n days, %1 to %2 a day, last %3</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 today so far</source>
        <translation>%1 today so far</translation>
    </message>
    <message>
        <source>most frequent: %1</source>
        <translation>most frequent: %1</translation>
    </message>
    <message>
        <source>none</source>
        <translation>none</translation>
    </message>
    <message>
        <source>Events by day over the period</source>
        <translation>Events by day over the period</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>State</source>
        <translation>State</translation>
    </message>
    <message>
        <source>Today so far</source>
        <translation>Today so far</translation>
    </message>
    <message>
        <source>Period</source>
        <translation>Period</translation>
    </message>
    <message>
        <source>Trend</source>
        <translation>Trend</translation>
    </message>
    <message>
        <source>By day</source>
        <translation>By day</translation>
    </message>
    <message>
        <source>Most frequent type</source>
        <translation>Most frequent type</translation>
    </message>
    <message numerus="yes">
        <source>Against the same time %n day(s) earlier</source>
        <translation>
            <numerusform>Against the same time %n day earlier</numerusform>
            <numerusform>Against the same time %n days earlier</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Last %n day(s)</source>
        <translation>
            <numerusform>Last %n day</numerusform>
            <numerusform>Last %n days</numerusform>
        </translation>
    </message>
    <message>
        <source>%1, %2</source>
        <translation>%1, %2</translation>
    </message>
    <message>
        <source>%1 events (%2)</source>
        <translation>%1 events (%2)</translation>
    </message>
    <message>
        <source>%1 on the last day</source>
        <translation>%1 on the last day</translation>
    </message>
    <message>
        <source>Last day</source>
        <translation>Last day</translation>
    </message>
</context>
<context>
    <name>EventDashboard::COverviewPage</name>
    <message>
        <source>All devices</source>
        <translation>All devices</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>Asks every device for its figures again (F5).</source>
        <translation>Asks every device for its figures again (F5).</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Stops asking the devices; every row keeps what it shows.</source>
        <translation>Stops asking the devices; every row keeps what it shows.</translation>
    </message>
    <message>
        <source>Export…</source>
        <translation>Export…</translation>
    </message>
    <message>
        <source>Writes the overview to a CSV file, a PDF report or a PNG picture.</source>
        <translation>Writes the overview to a CSV file, a PDF report or a PNG picture.</translation>
    </message>
    <message>
        <source>Devices</source>
        <translation>Devices</translation>
    </message>
    <message>
        <source>One row per device. Enter opens the device&apos;s dashboard; a column header sorts.</source>
        <translation>One row per device. Enter opens the device&apos;s dashboard; a column header sorts.</translation>
    </message>
    <message>
        <source>CSV file…</source>
        <translation>CSV file…</translation>
    </message>
    <message>
        <source>PDF report…</source>
        <translation>PDF report…</translation>
    </message>
    <message>
        <source>PNG picture…</source>
        <translation>PNG picture…</translation>
    </message>
    <message numerus="yes">
        <source>All %n device(s) current.</source>
        <translation>
            <numerusform>The %n device is current.</numerusform>
            <numerusform>All %n devices current.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 of %n device(s) not current.</source>
        <translation>
            <numerusform>%1 of %n device not current.</numerusform>
            <numerusform>%1 of %n devices not current.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Asking %n device(s)…</source>
        <translation>
            <numerusform>Asking %n device…</numerusform>
            <numerusform>Asking %n devices…</numerusform>
        </translation>
    </message>
    <message>
        <source>Asking the devices…</source>
        <translation>Asking the devices…</translation>
    </message>
    <message>
        <source>PDF report (*.pdf)</source>
        <translation>PDF report (*.pdf)</translation>
    </message>
    <message>
        <source>PNG picture (*.png)</source>
        <translation>PNG picture (*.png)</translation>
    </message>
    <message>
        <source>CSV file (*.csv)</source>
        <translation>CSV file (*.csv)</translation>
    </message>
    <message>
        <source>Export the overview</source>
        <translation>Export the overview</translation>
    </message>
    <message>
        <source>The overview was written to &quot;%1&quot;.</source>
        <translation>The overview was written to &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>Site total (%1): %2 events · today so far: %3 · %4</source>
        <translation>Site total (%1): %2 events · today so far: %3 · %4</translation>
    </message>
    <message>
        <source>Site total (%1): %2 events · last day: %3 · %4</source>
        <translation>Site total (%1): %2 events · last day: %3 · %4</translation>
    </message>
    <message>
        <source>Site total (%1): —</source>
        <translation>Site total (%1): —</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>Asks for the password of %1 and tries it at once.</source>
        <translation>Asks for the password of %1 and tries it at once.</translation>
    </message>
    <message>
        <source>Shows the certificate of %1 and how to trust it.</source>
        <translation>Shows the certificate of %1 and how to trust it.</translation>
    </message>
</context>
<context>
    <name>EventDashboard::CEventSearchMgr</name>
    <message>
        <source>Search9GTDQOA9</source>
        <translation>Searching…</translation>
    </message>
</context>
<context>
    <name>EventDashboard::CSetupDlg</name>
    <message>
        <source>AskingTheDeviceForItsEventTypes</source>
        <translation>Asking the device for its event types…</translation>
    </message>
    <message>
        <source>NoDeviceToSaveFor</source>
        <translation>No device can be chosen yet: the settings were not saved.</translation>
    </message>
    <message>
        <source>EventTypesNotAnswered</source>
        <translation>The device has not named its event types yet, so the settings were not saved. Try again once it answers.</translation>
    </message>
    <message>
        <source>SelectedOfLimit</source>
        <translation>%1 of %2 selected</translation>
    </message>
    <message>
        <source>Last%1Days</source>
        <translation>Last %1 days</translation>
    </message>
    <message>
        <source>%1h</source>
        <translation>%1 h</translation>
    </message>
    <message>
        <source>KYDKNDlXsyIJfhzpfqKSoZamYfIy</source>
        <translation>You can select at most %1 event types.</translation>
    </message>
    <message>
        <source>SaveSuccessful</source>
        <translation>Settings saved.</translation>
    </message>
    <message>
        <source>SaveFailed</source>
        <translation>The settings could not be saved.</translation>
    </message>
    <message>
        <source>CloseButton</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>CloseButtonDescription</source>
        <translation>Closes the settings without saving.</translation>
    </message>
</context>
<context>
    <name>EventDashboard::CountTrend</name>
    <message>
        <source>trend unavailable</source>
        <translation>trend unavailable</translation>
    </message>
    <message>
        <source>no change</source>
        <translation>no change</translation>
    </message>
    <message>
        <source>new</source>
        <translation>new</translation>
    </message>
    <message>
        <source>%1 %2 % vs the same time %3 days earlier</source>
        <translation>%1 %2 % vs the same time %3 days earlier</translation>
    </message>
</context>
<context>
    <name>Pelgast::CErrorInfoMgr</name>
    <message>
        <source>The device address cannot be resolved.</source>
        <translation>The device address cannot be resolved.</translation>
    </message>
    <message>
        <source>The device cannot be reached.</source>
        <translation>The device cannot be reached.</translation>
    </message>
    <message>
        <source>The device did not answer in time.</source>
        <translation>The device did not answer in time.</translation>
    </message>
    <message>
        <source>The secure connection to the device could not be set up.</source>
        <translation>The secure connection to the device could not be set up.</translation>
    </message>
    <message>
        <source>The device&apos;s certificate cannot be trusted.</source>
        <translation>The device&apos;s certificate cannot be trusted.</translation>
    </message>
    <message>
        <source>The certificate file for the device cannot be read.</source>
        <translation>The certificate file for the device cannot be read.</translation>
    </message>
    <message>
        <source>The device closed the connection without an answer.</source>
        <translation>The device closed the connection without an answer.</translation>
    </message>
    <message>
        <source>The connection to the device was broken.</source>
        <translation>The connection to the device was broken.</translation>
    </message>
    <message>
        <source>The device&apos;s answer is too large.</source>
        <translation>The device&apos;s answer is too large.</translation>
    </message>
    <message>
        <source>The device cannot be reached (network error %1-%2).</source>
        <translation>The device cannot be reached (network error %1-%2).</translation>
    </message>
    <message>
        <source>The device refused the request as invalid.</source>
        <translation>The device refused the request as invalid.</translation>
    </message>
    <message>
        <source>The user name or password is wrong.</source>
        <translation>The user name or password is wrong.</translation>
    </message>
    <message>
        <source>The user is not allowed to make this request.</source>
        <translation>The user is not allowed to make this request.</translation>
    </message>
    <message>
        <source>The device does not support this request.</source>
        <translation>The device does not support this request.</translation>
    </message>
    <message>
        <source>The request is too large for the device.</source>
        <translation>The request is too large for the device.</translation>
    </message>
    <message>
        <source>The device reported an internal error.</source>
        <translation>The device reported an internal error.</translation>
    </message>
    <message>
        <source>The device is busy or unavailable. Try again later.</source>
        <translation>The device is busy or unavailable. Try again later.</translation>
    </message>
    <message>
        <source>The device refused the request (HTTP status %2).</source>
        <translation>The device refused the request (HTTP status %2).</translation>
    </message>
    <message>
        <source>The device is busy. Try again later.</source>
        <translation>The device is busy. Try again later.</translation>
    </message>
    <message>
        <source>The device refused the request: a parameter is not valid.</source>
        <translation>The device refused the request: a parameter is not valid.</translation>
    </message>
    <message>
        <source>The device could not read the request.</source>
        <translation>The device could not read the request.</translation>
    </message>
    <message>
        <source>The device must be restarted first.</source>
        <translation>The device must be restarted first.</translation>
    </message>
    <message>
        <source>The device refused the request (error %1-%2).</source>
        <translation>The device refused the request (error %1-%2).</translation>
    </message>
    <message>
        <source>The device is not in the device list.</source>
        <translation>The device is not in the device list.</translation>
    </message>
    <message>
        <source>The request is not valid and was not sent.</source>
        <translation>The request is not valid and was not sent.</translation>
    </message>
    <message>
        <source>The device is offline.</source>
        <translation>The device is offline.</translation>
    </message>
    <message>
        <source>The request failed (error %1-%2).</source>
        <translation>The request failed (error %1-%2).</translation>
    </message>
    <message>
        <source>The device&apos;s answer cannot be read.</source>
        <translation>The device&apos;s answer cannot be read.</translation>
    </message>
    <message>
        <source>The request was cancelled.</source>
        <translation>The request was cancelled.</translation>
    </message>
    <message>
        <source>The device asks for a password, and none has been entered yet.</source>
        <translation>The device asks for a password, and none has been entered yet.</translation>
    </message>
    <message>
        <source>The device refused the password; nothing is sent to it until another password is entered.</source>
        <translation>The device refused the password; nothing is sent to it until another password is entered.</translation>
    </message>
    <message>
        <source>The device shows another certificate than the one trusted for it; nothing was sent.</source>
        <translation>The device shows another certificate than the one trusted for it; nothing was sent.</translation>
    </message>
    <message>
        <source>The device asks for an outdated, unsafe form of digest login (without qop=auth); the password was not sent.</source>
        <translation>The device asks for an outdated, unsafe form of digest login (without qop=auth); the password was not sent.</translation>
    </message>
    <message>
        <source>The device asks for a digest login algorithm that is not supported (only MD5 and SHA-256 are); the password was not sent.</source>
        <translation>The device asks for a digest login algorithm that is not supported (only MD5 and SHA-256 are); the password was not sent.</translation>
    </message>
    <message>
        <source>The device now offers only a weaker login algorithm than before (MD5 after SHA-256); the password was not sent.</source>
        <translation>The device now offers only a weaker login algorithm than before (MD5 after SHA-256); the password was not sent.</translation>
    </message>
    <message>
        <source>The device&apos;s login request holds control characters; the password was not sent.</source>
        <translation>The device&apos;s login request holds control characters; the password was not sent.</translation>
    </message>
    <message>
        <source>The device&apos;s user name holds control characters; correct it in the device list.</source>
        <translation>The device&apos;s user name holds control characters; correct it in the device list.</translation>
    </message>
</context>
<context>
    <name>Pelgast::CIDeviceManagerModel</name>
    <message>
        <source>All devices</source>
        <translation>All devices</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>EventKanbanorGyGqAs</source>
        <translation>Event Dashboard</translation>
    </message>
    <message>
        <source>Automatic setup did not finish in time.</source>
        <translation>Automatic setup did not finish in time.</translation>
    </message>
    <message>
        <source>Automatic setup needs an AI module, but none is loaded.</source>
        <translation>Automatic setup needs an AI module, but none is loaded.</translation>
    </message>
    <message>
        <source>The loaded module has no setup dialog to fill in.</source>
        <translation>The loaded module has no setup dialog to fill in.</translation>
    </message>
    <message>
        <source>No device can be chosen: add a device with --add-device and make sure it is reachable.</source>
        <translation>No device can be chosen: add a device with --add-device and make sure it is reachable.</translation>
    </message>
    <message>
        <source>No device is registered yet: add one in the Devices dialog or with eventdash-client --add-device.</source>
        <translation>No device is registered yet: add one in the Devices dialog or with eventdash-client --add-device.</translation>
    </message>
    <message>
        <source>&quot;%1&quot;: %2</source>
        <translation>&quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>it did not answer in time.</source>
        <translation>it did not answer in time.</translation>
    </message>
    <message>
        <source>No device can be chosen. %1</source>
        <translation>No device can be chosen. %1</translation>
    </message>
    <message>
        <source>The settings were not saved. %1</source>
        <translation>The settings were not saved. %1</translation>
    </message>
</context>
<context>
    <name>SetupDlg</name>
    <message>
        <source>Set</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>EventType</source>
        <translation>Event types</translation>
    </message>
    <message>
        <source>StatisticalTime</source>
        <translation>Period</translation>
    </message>
    <message>
        <source>RefreshRate3FBMBB0X</source>
        <translation>Refresh every</translation>
    </message>
    <message>
        <source>PleaseSelectTheEventType</source>
        <translation>Select up to 15 event types to count.</translation>
    </message>
    <message>
        <source>CrossTheCordonzUkSOYzrSg</source>
        <translation>Line Crossing</translation>
    </message>
    <message>
        <source>IntrusionDetection</source>
        <translation>Intrusion</translation>
    </message>
    <message>
        <source>RegionEntranceDetection</source>
        <translation>Region Entrance</translation>
    </message>
    <message>
        <source>RegionExitingDetection</source>
        <translation>Region Exiting</translation>
    </message>
    <message>
        <source>LoiteringDetection</source>
        <translation>Loitering</translation>
    </message>
    <message>
        <source>StopTestingMF8GGFLC</source>
        <translation>Illegal Parking</translation>
    </message>
    <message>
        <source>UnattendedBaggageDetection</source>
        <translation>Unattended Baggage</translation>
    </message>
    <message>
        <source>ObjectRemovalDetection</source>
        <translation>Object Removal</translation>
    </message>
    <message>
        <source>AndTesting</source>
        <translation>Getting Up</translation>
    </message>
    <message>
        <source>KeyPersonGettingUpAlarm</source>
        <translation>Key Person Getting Up</translation>
    </message>
    <message>
        <source>BrokenLineClimbingAlarm</source>
        <translation>Climbing</translation>
    </message>
    <message>
        <source>LeaveDetection</source>
        <translation>Leaving Position</translation>
    </message>
    <message>
        <source>ToiletTimeoutDetectibQLMdfqE</source>
        <translation>Toilet Overtime</translation>
    </message>
    <message>
        <source>SoundIntensityMutationDetection</source>
        <translation>Sudden Sound Change</translation>
    </message>
    <message>
        <source>NumberOfAbnormallNdBrLJxDA</source>
        <translation>People Number Change</translation>
    </message>
    <message>
        <source>YardTarryAlarm</source>
        <translation>Yard Overstay</translation>
    </message>
    <message>
        <source>VigorousExerciseTest</source>
        <translation>Violent Motion</translation>
    </message>
    <message>
        <source>PersonnelStandingTesdnCkILYn</source>
        <translation>Standing Up</translation>
    </message>
    <message>
        <source>SittingStill</source>
        <translation>Sitting Still</translation>
    </message>
    <message>
        <source>PlayMobilePhoneELjsJwAM</source>
        <translation>Playing with Phone</translation>
    </message>
    <message>
        <source>NonpoliceInvasionxaJBLpwn</source>
        <translation>Non-Officer Intrusion</translation>
    </message>
    <message>
        <source>ThePoliceWereNotPresvcpPvxQs</source>
        <translation>Officer Absent</translation>
    </message>
    <message>
        <source>AllOfASuddenFallOnThIpcQjJfE</source>
        <translation>Falling Down</translation>
    </message>
    <message>
        <source>ParabolicDetectionCwQRzMmDGw</source>
        <translation>Object Thrown</translation>
    </message>
    <message>
        <source>FastMovingDetection</source>
        <translation>Fast Moving</translation>
    </message>
    <message>
        <source>PeopleGatheringDetection</source>
        <translation>People Gathering</translation>
    </message>
    <message>
        <source>RegionalPeopleCountingAlarm</source>
        <translation>Regional People Counting</translation>
    </message>
    <message>
        <source>PhysicalConfrontatioEwtlGLsH</source>
        <translation>Physical Confrontation</translation>
    </message>
    <message>
        <source>TheNumberOfStatistics</source>
        <translation>People Counting Statistics</translation>
    </message>
    <message>
        <source>TimeoutDetectionaOuaHHF</source>
        <translation>Overstay</translation>
    </message>
    <message>
        <source>PhysicalConflictindoUPOVRiJK</source>
        <translation>Indoor Physical Conflict</translation>
    </message>
    <message>
        <source>CrowdSituationAnalysDePzebn</source>
        <translation>Crowd Situation Analysis</translation>
    </message>
    <message>
        <source>RpSpJqBszIUcicrQP</source>
        <translation>Uniform Detection</translation>
    </message>
    <message>
        <source>Tarnel_Client.SingleDetectionXqCDluVzfA.name</source>
        <translation>Person Left Alone</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>UndoMerge</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>EventDashboardSettings</source>
        <translation>Event Dashboard settings</translation>
    </message>
</context>
<context>
    <name>TarnelGUIToolkit::CChaseDialog</name>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>TarnelGUIToolkit::CTableWidget</name>
    <message>
        <source>Copy</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Export CSV…</source>
        <translation>Export CSV…</translation>
    </message>
</context>
<context>
    <name>Zentora::CMultiBarChartWithZoom</name>
    <message>
        <source>ZentoraShareOfTotal</source>
        <translation>%1 % of %2</translation>
    </message>
</context>
<context>
    <name>Zentora::CXYChartBaseWithZoom</name>
    <message>
        <source>ZentoraChartSummary</source>
        <translation>%1 categories, %2 series</translation>
    </message>
</context>
<context>
    <name>EventDashboard::CEventDashboardMultiBarChart</name>
    <message>
        <source>EventsByTypeChart</source>
        <translation>Events by type</translation>
    </message>
    <message>
        <source>EventsByTypeChartSummary</source>
        <translation>%1 types, most %2 %3 of %4</translation>
    </message>
    <message>
        <source>EventsByTypeChartEmpty</source>
        <translation>%1 types, no events</translation>
    </message>
    <message>
        <source>Events</source>
        <translation>Events</translation>
    </message>
</context>
<context>
    <name>EventDashboard::CEventDashboardLineChart</name>
    <message>
        <source>EventsPerDayChart</source>
        <translation>Events per day</translation>
    </message>
    <message>
        <source>EventsPerDayChartSummary</source>
        <translation>%1 days, %2 types, busiest day %3 with %4</translation>
    </message>
    <message>
        <source>EventsPerDayChartEmpty</source>
        <translation>%1 days, no events</translation>
    </message>
    <message>
        <source>Events per hour</source>
        <translation>Events per hour</translation>
    </message>
    <message>
        <source>Events per week</source>
        <translation>Events per week</translation>
    </message>
    <message>
        <source>Events per month</source>
        <translation>Events per month</translation>
    </message>
    <message>
        <source>%1 hours, no events</source>
        <translation>%1 hours, no events</translation>
    </message>
    <message>
        <source>%1 weeks, no events</source>
        <translation>%1 weeks, no events</translation>
    </message>
    <message>
        <source>%1 months, no events</source>
        <translation>%1 months, no events</translation>
    </message>
    <message>
        <source>%1 hours, %2 types, busiest hour %3 with %4</source>
        <translation>%1 hours, %2 types, busiest hour %3 with %4</translation>
    </message>
    <message>
        <source>%1 weeks, %2 types, busiest week %3 with %4</source>
        <translation>%1 weeks, %2 types, busiest week %3 with %4</translation>
    </message>
    <message>
        <source>%1 months, %2 types, busiest month %3 with %4</source>
        <translation>%1 months, %2 types, busiest month %3 with %4</translation>
    </message>
</context>
<context>
    <name>Pelgast::BAAbilityFilterDeviceManagerModel</name>
    <message>
        <source>%1 (checking…)</source>
        <translation>%1 (checking…)</translation>
    </message>
    <message>
        <source>%1 (unreachable)</source>
        <translation>%1 (unreachable)</translation>
    </message>
    <message>
        <source>%1 (wrong password)</source>
        <translation>%1 (wrong password)</translation>
    </message>
    <message>
        <source>%1 (no analysis ability)</source>
        <translation>%1 (no analysis ability)</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
</context>
<context>
    <name>Drumvel::CDeviceRegistry</name>
    <message>
        <source>Enter the device&apos;s address, such as https://analyser.example or http://192.0.2.10:8080.</source>
        <translation>Enter the device&apos;s address, such as https://analyser.example or http://192.0.2.10:8080.</translation>
    </message>
    <message>
        <source>The address must start with http:// or https://.</source>
        <translation>The address must start with http:// or https://.</translation>
    </message>
    <message>
        <source>The address has no valid host name after http:// or https://.</source>
        <translation>The address has no valid host name after http:// or https://.</translation>
    </message>
    <message>
        <source>The address may not contain a user name or password; enter them in their own fields.</source>
        <translation>The address may not contain a user name or password; enter them in their own fields.</translation>
    </message>
    <message>
        <source>The port after the host must be a number from 1 to 65535.</source>
        <translation>The port after the host must be a number from 1 to 65535.</translation>
    </message>
    <message>
        <source>The address must be the device&apos;s base address, without ? or #.</source>
        <translation>The address must be the device&apos;s base address, without ? or #.</translation>
    </message>
    <message>
        <source>The device needs a name.</source>
        <translation>The device needs a name.</translation>
    </message>
    <message>
        <source>The device needs a user name.</source>
        <translation>The device needs a user name.</translation>
    </message>
    <message>
        <source>The password variable must be a name of letters, digits and &apos;_&apos;.</source>
        <translation>The password variable must be a name of letters, digits and &apos;_&apos;.</translation>
    </message>
    <message>
        <source>The trusted certificate&apos;s fingerprint is not a SHA-256 fingerprint.</source>
        <translation>The trusted certificate&apos;s fingerprint is not a SHA-256 fingerprint.</translation>
    </message>
    <message>
        <source>A device named &quot;%1&quot; is already registered; choose another name.</source>
        <translation>A device named &quot;%1&quot; is already registered; choose another name.</translation>
    </message>
    <message>
        <source>The CA file &quot;%1&quot; cannot be read.</source>
        <translation>The CA file &quot;%1&quot; cannot be read.</translation>
    </message>
    <message>
        <source>The user name must not contain control characters (line breaks, tabs).</source>
        <translation>The user name must not contain control characters (line breaks, tabs).</translation>
    </message>
</context>
<context>
    <name>Mirsk</name>
    <message>
        <source>The CA file &quot;%1&quot; cannot be read.</source>
        <translation>The CA file &quot;%1&quot; cannot be read.</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; is too large for a CA file.</source>
        <translation>The file &quot;%1&quot; is too large for a CA file.</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; holds no certificate in PEM form (-----BEGIN CERTIFICATE-----).</source>
        <translation>The file &quot;%1&quot; holds no certificate in PEM form (-----BEGIN CERTIFICATE-----).</translation>
    </message>
</context>
<context>
    <name>Pelgast::DeviceStatus</name>
    <message>
        <source>checking…</source>
        <translation>checking…</translation>
    </message>
    <message>
        <source>reachable</source>
        <translation>reachable</translation>
    </message>
    <message>
        <source>cannot be reached</source>
        <translation>cannot be reached</translation>
    </message>
    <message>
        <source>wrong password</source>
        <translation>wrong password</translation>
    </message>
    <message>
        <source>no analysis ability</source>
        <translation>no analysis ability</translation>
    </message>
    <message>
        <source>password needed</source>
        <translation>password needed</translation>
    </message>
    <message>
        <source>certificate not trusted</source>
        <translation>certificate not trusted</translation>
    </message>
    <message>
        <source>certificate changed</source>
        <translation>certificate changed</translation>
    </message>
    <message>
        <source>unexpected answer</source>
        <translation>unexpected answer</translation>
    </message>
    <message>
        <source>Certificate: %1, issued by %2; SHA-256 fingerprint %3.</source>
        <translation>Certificate: %1, issued by %2; SHA-256 fingerprint %3.</translation>
    </message>
    <message>
        <source>The device is being checked.</source>
        <translation>The device is being checked.</translation>
    </message>
    <message>
        <source>The device answers and offers analysis results.</source>
        <translation>The device answers and offers analysis results.</translation>
    </message>
    <message>
        <source>The device refused the user name or password. It is not sent again until you enter another password.</source>
        <translation>The device refused the user name or password. It is not sent again until you enter another password.</translation>
    </message>
    <message>
        <source>The device asks for a password, and none has been entered yet.</source>
        <translation>The device asks for a password, and none has been entered yet.</translation>
    </message>
    <message>
        <source>The device answered, but offers no analysis results: %1</source>
        <translation>The device answered, but offers no analysis results: %1</translation>
    </message>
    <message>
        <source>The address answers with a redirect (HTTP %1) instead of the device&apos;s answer.</source>
        <translation>The address answers with a redirect (HTTP %1) instead of the device&apos;s answer.</translation>
    </message>
    <message>
        <source>The device&apos;s answer is not the one of an analysis device: %1</source>
        <translation>The device&apos;s answer is not the one of an analysis device: %1</translation>
    </message>
    <message>
        <source>The device shows another certificate than the one you trusted for it.</source>
        <translation>The device shows another certificate than the one you trusted for it.</translation>
    </message>
    <message>
        <source>it is self-signed</source>
        <translation>it is self-signed</translation>
    </message>
    <message>
        <source>its issuer is not a trusted authority</source>
        <translation>its issuer is not a trusted authority</translation>
    </message>
    <message>
        <source>it is issued for another name than %1</source>
        <translation>it is issued for another name than %1</translation>
    </message>
    <message>
        <source>it expired on %1</source>
        <translation>it expired on %1</translation>
    </message>
    <message>
        <source>it is valid only from %1</source>
        <translation>it is valid only from %1</translation>
    </message>
    <message>
        <source>The device&apos;s certificate is not trusted.</source>
        <translation>The device&apos;s certificate is not trusted.</translation>
    </message>
    <message>
        <source>The device&apos;s certificate is not trusted: %1.</source>
        <translation>The device&apos;s certificate is not trusted: %1.</translation>
    </message>
    <message>
        <source>Check that the device is switched on and that its address and port are right, then try again.</source>
        <translation>Check that the device is switched on and that its address and port are right, then try again.</translation>
    </message>
    <message>
        <source>Enter the password of the device&apos;s user.</source>
        <translation>Enter the password of the device&apos;s user.</translation>
    </message>
    <message>
        <source>Check that the address is the one of an analysis device (http or https, port).</source>
        <translation>Check that the address is the one of an analysis device (http or https, port).</translation>
    </message>
    <message>
        <source>If the fingerprint is the one of your device&apos;s certificate, trust this certificate; or choose the CA file of the authority that issued it.</source>
        <translation>If the fingerprint is the one of your device&apos;s certificate, trust this certificate; or choose the CA file of the authority that issued it.</translation>
    </message>
    <message>
        <source>If the fingerprint is the one of your device&apos;s certificate, trust this certificate; otherwise correct the device&apos;s address.</source>
        <translation>If the fingerprint is the one of your device&apos;s certificate, trust this certificate; otherwise correct the device&apos;s address.</translation>
    </message>
    <message>
        <source>Trust the new certificate only if you know that the device&apos;s certificate was replaced; otherwise another machine may be answering in its place.</source>
        <translation>Trust the new certificate only if you know that the device&apos;s certificate was replaced; otherwise another machine may be answering in its place.</translation>
    </message>
</context>
<context>
    <name>EventDashboard::CDashboardModel</name>
    <message>
        <source>vs the same time %1 days earlier</source>
        <translation>vs the same time %1 days earlier</translation>
    </message>
    <message>
        <source>%1 events from %2 to %3</source>
        <translation>%1 events from %2 to %3</translation>
    </message>
    <message>
        <source>so far (until %1)</source>
        <translation>so far (until %1)</translation>
    </message>
    <message>
        <source>unusually low — the device may have been offline</source>
        <translation>unusually low — the device may have been offline</translation>
    </message>
    <message>
        <source>unusually high</source>
        <translation>unusually high</translation>
    </message>
    <message>
        <source>partial, %1</source>
        <translation>partial, %1</translation>
    </message>
    <message>
        <source>%1 (usual %2–%3)</source>
        <translation>%1 (usual %2–%3)</translation>
    </message>
    <message>
        <source>partial, from %1</source>
        <translation>partial, from %1</translation>
    </message>
    <message>
        <source>partial, to %1</source>
        <translation>partial, to %1</translation>
    </message>
    <message>
        <source>%1 %2–%3: 1 event</source>
        <translation>%1 %2–%3: 1 event</translation>
    </message>
    <message>
        <source>%1 %2–%3: %4 events</source>
        <translation>%1 %2–%3: %4 events</translation>
    </message>
    <message>
        <source>Whether this device counts events by hour is not known yet.</source>
        <translation>Whether this device counts events by hour is not known yet.</translation>
    </message>
    <message>
        <source>This device cannot count events by hour.</source>
        <translation>This device cannot count events by hour.</translation>
    </message>
    <message>
        <source>The counts by hour could not be read; the other figures are current.</source>
        <translation>The counts by hour could not be read; the other figures are current.</translation>
    </message>
    <message>
        <source>No events in this stretch.</source>
        <translation>No events in this stretch.</translation>
    </message>
</context>
<context>
    <name>Drumvel::CDemoDevice</name>
    <message>
        <source>The demo device did not start within %1 s.</source>
        <translation>The demo device did not start within %1 s.</translation>
    </message>
    <message>
        <source>Demo device</source>
        <translation>Demo device</translation>
    </message>
    <message>
        <source>The device simulator &quot;%1&quot; cannot be started: %2</source>
        <translation>The device simulator &quot;%1&quot; cannot be started: %2</translation>
    </message>
    <message>
        <source>The demo device stopped at once (exit code %1). %2</source>
        <translation>The demo device stopped at once (exit code %1). %2</translation>
    </message>
    <message>
        <source>The demo device answered in an unknown way: %1</source>
        <translation>The demo device answered in an unknown way: %1</translation>
    </message>
    <message>
        <source>The demo device cannot be registered: %1</source>
        <translation>The demo device cannot be registered: %1</translation>
    </message>
</context>
<context>
    <name>EventDashboard::CDeviceHeader</name>
    <message>
        <source>Switch device</source>
        <translation>Switch device</translation>
    </message>
    <message>
        <source>Shows the dashboard of another registered device.</source>
        <translation>Shows the dashboard of another registered device.</translation>
    </message>
    <message>
        <source>Device shown: %1</source>
        <translation>Device shown: %1</translation>
    </message>
</context>
<context>
    <name>EventDashboard::CFirstStartPanel</name>
    <message>
        <source>Add a device</source>
        <translation>Add a device</translation>
    </message>
    <message>
        <source>Try a demo device</source>
        <translation>Try a demo device</translation>
    </message>
    <message>
        <source>Starts a simulated analysis device on this computer with a generated month of events, until the client quits.</source>
        <translation>Starts a simulated analysis device on this computer with a generated month of events, until the client quits.</translation>
    </message>
    <message>
        <source>Choose what to show</source>
        <translation>Choose what to show</translation>
    </message>
    <message>
        <source>No device yet</source>
        <translation>No device yet</translation>
    </message>
    <message>
        <source>Nothing chosen yet</source>
        <translation>Nothing chosen yet</translation>
    </message>
    <message>
        <source>Add the analysis device whose events you want to see, or try the dashboard with a simulated device first.</source>
        <translation>Add the analysis device whose events you want to see, or try the dashboard with a simulated device first.</translation>
    </message>
    <message>
        <source>Add the analysis device whose events you want to see.</source>
        <translation>Add the analysis device whose events you want to see.</translation>
    </message>
    <message>
        <source>Choose the device, its event types and the period to show.</source>
        <translation>Choose the device, its event types and the period to show.</translation>
    </message>
    <message>
        <source>Starting the demo device…</source>
        <translation>Starting the demo device…</translation>
    </message>
    <message>
        <source>Generating a month of events; this takes a few seconds.</source>
        <translation>Generating a month of events; this takes a few seconds.</translation>
    </message>
</context>
<context>
    <name>Pelgast::CCertificateDialog</name>
    <message>
        <source>CA file of the device&apos;s certificate</source>
        <translation>CA file of the device&apos;s certificate</translation>
    </message>
    <message>
        <source>Certificate of &quot;%1&quot; not trusted</source>
        <translation>Certificate of &quot;%1&quot; not trusted</translation>
    </message>
    <message>
        <source>Certificates (*.pem *.crt *.cer);;All files (*)</source>
        <translation>Certificates (*.pem *.crt *.cer);;All files (*)</translation>
    </message>
    <message>
        <source>Issued by</source>
        <translation>Issued by</translation>
    </message>
    <message>
        <source>Issued to</source>
        <translation>Issued to</translation>
    </message>
    <message>
        <source>It cannot be checked.</source>
        <translation>It cannot be checked.</translation>
    </message>
    <message>
        <source>It cannot be checked: %1</source>
        <translation>It cannot be checked: %1</translation>
    </message>
    <message>
        <source>It expired on %1.</source>
        <translation>It expired on %1.</translation>
    </message>
    <message>
        <source>It is not the certificate you trusted for this device before. The device may have been given a new certificate — or another computer is answering in its place.</source>
        <translation>It is not the certificate you trusted for this device before. The device may have been given a new certificate — or another computer is answering in its place.</translation>
    </message>
    <message>
        <source>It is self-signed: no certificate authority vouches for it.</source>
        <translation>It is self-signed: no certificate authority vouches for it.</translation>
    </message>
    <message>
        <source>It is valid only from %1.</source>
        <translation>It is valid only from %1.</translation>
    </message>
    <message>
        <source>It was issued for another name than &quot;%1&quot;.</source>
        <translation>It was issued for another name than &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>Its issuer is not a certificate authority this computer trusts.</source>
        <translation>Its issuer is not a certificate authority this computer trusts.</translation>
    </message>
    <message>
        <source>SHA-256 fingerprint</source>
        <translation>SHA-256 fingerprint</translation>
    </message>
    <message>
        <source>The device &quot;%1&quot; presented a certificate that this computer does not trust:</source>
        <translation>The device &quot;%1&quot; presented a certificate that this computer does not trust:</translation>
    </message>
    <message>
        <source>Trust this certificate</source>
        <translation>Trust this certificate</translation>
    </message>
    <message>
        <source>Trust this certificate only when its fingerprint is the one the device shows in its own settings, or the one its administrator gave you. With a CA file, every certificate that authority issued for the device is trusted.</source>
        <translation>Trust this certificate only when its fingerprint is the one the device shows in its own settings, or the one its administrator gave you. With a CA file, every certificate that authority issued for the device is trusted.</translation>
    </message>
    <message>
        <source>Use a CA file…</source>
        <translation>Use a CA file…</translation>
    </message>
    <message>
        <source>Valid</source>
        <translation>Valid</translation>
    </message>
    <message>
        <source>from %1 to %2</source>
        <translation>from %1 to %2</translation>
    </message>
</context>
<context>
    <name>Pelgast::CDeviceEditDialog</name>
    <message>
        <source>Add a device</source>
        <translation>Add a device</translation>
    </message>
    <message>
        <source>Address (URL)</source>
        <translation>Address (URL)</translation>
    </message>
    <message>
        <source>Asking the device…</source>
        <translation>Asking the device…</translation>
    </message>
    <message>
        <source>Edit device &quot;%1&quot;</source>
        <translation>Edit device &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Enter the user name the device knows.</source>
        <translation>Enter the user name the device knows.</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Remember the password in the desktop&apos;s keyring</source>
        <translation>Remember the password in the desktop&apos;s keyring</translation>
    </message>
    <message>
        <source>Test connection</source>
        <translation>Test connection</translation>
    </message>
    <message>
        <source>The device answered and can be used.</source>
        <translation>The device answered and can be used.</translation>
    </message>
    <message>
        <source>The device refused this password; type another one.</source>
        <translation>The device refused this password; type another one.</translation>
    </message>
    <message>
        <source>Trust certificate…</source>
        <translation>Trust certificate…</translation>
    </message>
    <message>
        <source>User</source>
        <translation>User</translation>
    </message>
    <message>
        <source>asked for at first use when left empty</source>
        <translation>asked for at first use when left empty</translation>
    </message>
    <message>
        <source>unchanged when left empty</source>
        <translation>unchanged when left empty</translation>
    </message>
</context>
<context>
    <name>Pelgast::CDevicesDialog</name>
    <message>
        <source>Address</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>Add…</source>
        <translation>Add…</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>Devices</source>
        <translation>Devices</translation>
    </message>
    <message>
        <source>Edit…</source>
        <translation>Edit…</translation>
    </message>
    <message>
        <source>No device is registered yet. Add the analysis device whose events you want to see.</source>
        <translation>No device is registered yet. Add the analysis device whose events you want to see.</translation>
    </message>
    <message>
        <source>Registered devices</source>
        <translation>Registered devices</translation>
    </message>
    <message>
        <source>Remove device</source>
        <translation>Remove device</translation>
    </message>
    <message>
        <source>Remove the device &quot;%1&quot;?

Its dashboard settings and stored figures are removed with it; the device itself is not changed.</source>
        <translation>Remove the device &quot;%1&quot;?

Its dashboard settings and stored figures are removed with it; the device itself is not changed.</translation>
    </message>
    <message>
        <source>Remove…</source>
        <translation>Remove…</translation>
    </message>
    <message>
        <source>State</source>
        <translation>State</translation>
    </message>
    <message>
        <source>The device &quot;%1&quot; stays: %2</source>
        <translation>The device &quot;%1&quot; stays: %2</translation>
    </message>
    <message>
        <source>User</source>
        <translation>User</translation>
    </message>
    <message>
        <source>changed since it was trusted</source>
        <translation>changed since it was trusted</translation>
    </message>
    <message>
        <source>checking…</source>
        <translation>checking…</translation>
    </message>
    <message>
        <source>expired</source>
        <translation>expired</translation>
    </message>
    <message>
        <source>issued for another name</source>
        <translation>issued for another name</translation>
    </message>
    <message>
        <source>not yet valid</source>
        <translation>not yet valid</translation>
    </message>
    <message>
        <source>reachable; it can be used.</source>
        <translation>reachable; it can be used.</translation>
    </message>
    <message>
        <source>self-signed</source>
        <translation>self-signed</translation>
    </message>
    <message>
        <source>unknown issuer</source>
        <translation>unknown issuer</translation>
    </message>
</context>
<context>
    <name>Pelgast::CPasswordDialog</name>
    <message>
        <source>Kept by the desktop&apos;s keyring, so it is not asked for after a restart. Without it the password is kept in memory until the client quits.</source>
        <translation>Kept by the desktop&apos;s keyring, so it is not asked for after a restart. Without it the password is kept in memory until the client quits.</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Password of user &quot;%2&quot; on the device &quot;%1&quot; (%3):</source>
        <translation>Password of user &quot;%2&quot; on the device &quot;%1&quot; (%3):</translation>
    </message>
    <message>
        <source>Password — %1</source>
        <translation>Password — %1</translation>
    </message>
    <message>
        <source>Remember the password in the desktop&apos;s keyring</source>
        <translation>Remember the password in the desktop&apos;s keyring</translation>
    </message>
    <message>
        <source>The device &quot;%1&quot; refused the last password. Password of user &quot;%2&quot; on %3:</source>
        <translation>The device &quot;%1&quot; refused the last password. Password of user &quot;%2&quot; on %3:</translation>
    </message>
</context>
<context>
    <name>Pelgast::DeviceFixes</name>
    <message>
        <source>Certificate not trusted</source>
        <translation>Certificate not trusted</translation>
    </message>
    <message>
        <source>Enter password…</source>
        <translation>Enter password…</translation>
    </message>
    <message>
        <source>Trust certificate…</source>
        <translation>Trust certificate…</translation>
    </message>
    <message>
        <source>Use a CA file…</source>
        <translation>Use a CA file…</translation>
    </message>
    <message>
        <source>Edit device…</source>
        <translation>Edit device…</translation>
    </message>
    <message>
        <source>Check again</source>
        <translation>Check again</translation>
    </message>
</context>
<context>
    <name>EventDashboard::CEventDashboardLegend</name>
    <message>
        <source>LegendEntryKeys</source>
        <translation>Space hides or shows the line; Enter shows it alone.</translation>
    </message>
</context>
<context>
    <name>TarnelGUIToolkit::CItemViewCopy</name>
    <message>
        <source>Copy</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Export CSV…</source>
        <translation>Export CSV…</translation>
    </message>
</context>
<context>
    <name>EventDashClient::ClientSettingsDialog</name>
    <message>
        <source>Client settings</source>
        <translation>Client settings</translation>
    </message>
    <message>
        <source>As the system</source>
        <translation>As the system</translation>
    </message>
    <message>
        <source>Language:</source>
        <translation>Language:</translation>
    </message>
    <message>
        <source>The language changes at the next start.</source>
        <translation>The language changes at the next start.</translation>
    </message>
    <message>
        <source>Devices…</source>
        <translation>Devices…</translation>
    </message>
    <message>
        <source>Adds, edits and removes the devices the client knows.</source>
        <translation>Adds, edits and removes the devices the client knows.</translation>
    </message>
    <message>
        <source>Devices:</source>
        <translation>Devices:</translation>
    </message>
    <message>
        <source>The settings cannot be written to &quot;%1&quot;.</source>
        <translation>The settings cannot be written to &quot;%1&quot;.</translation>
    </message>
</context>
<context>
    <name>EventDashboard::CPeriodPicker</name>
    <message>
        <source>Period</source>
        <translation>Period</translation>
    </message>
    <message>
        <source>The period the figures cover</source>
        <translation>The period the figures cover</translation>
    </message>
    <message>
        <source>First day</source>
        <translation>First day</translation>
    </message>
    <message>
        <source>Last day</source>
        <translation>Last day</translation>
    </message>
    <message>
        <source>Counted</source>
        <translation>Counted</translation>
    </message>
    <message>
        <source>What one point of the line chart counts</source>
        <translation>What one point of the line chart counts</translation>
    </message>
    <message>
        <source>%1 (automatic)</source>
        <translation>%1 (automatic)</translation>
    </message>
</context>
<context>
    <name>EventDashboard::COverviewExporter</name>
    <message>
        <source>%1 %2 %</source>
        <translation>%1 %2 %</translation>
    </message>
    <message>
        <source>Trends compare with the same time %1 days earlier.</source>
        <translation>Trends compare with the same time %1 days earlier.</translation>
    </message>
    <message>
        <source>All %1 devices answered.</source>
        <translation>All %1 devices answered.</translation>
    </message>
    <message>
        <source>%1 of %2 devices did not answer this round.</source>
        <translation>%1 of %2 devices did not answer this round.</translation>
    </message>
    <message>
        <source>Wrong password</source>
        <translation>Wrong password</translation>
    </message>
    <message>
        <source>No password</source>
        <translation>No password</translation>
    </message>
    <message>
        <source>Certificate not trusted</source>
        <translation>Certificate not trusted</translation>
    </message>
    <message>
        <source>Cannot be reached</source>
        <translation>Cannot be reached</translation>
    </message>
    <message>
        <source>Device error</source>
        <translation>Device error</translation>
    </message>
    <message>
        <source>Waiting for an answer</source>
        <translation>Waiting for an answer</translation>
    </message>
    <message>
        <source>Stale</source>
        <translation>Stale</translation>
    </message>
    <message>
        <source>Current</source>
        <translation>Current</translation>
    </message>
    <message>
        <source>%1; figures of %2</source>
        <translation>%1; figures of %2</translation>
    </message>
    <message>
        <source>No password is known for this device: give it in the window, or register the device with --password-env.</source>
        <translation>No password is known for this device: give it in the window, or register the device with --password-env.</translation>
    </message>
    <message>
        <source>The device has not answered yet.</source>
        <translation>The device has not answered yet.</translation>
    </message>
    <message>
        <source>The last round of this device has not ended; its figures are of the one before.</source>
        <translation>The last round of this device has not ended; its figures are of the one before.</translation>
    </message>
    <message>
        <source>From</source>
        <translation>From</translation>
    </message>
    <message>
        <source>To</source>
        <translation>To</translation>
    </message>
    <message>
        <source>Total</source>
        <translation>Total</translation>
    </message>
    <message>
        <source>Today</source>
        <translation>Today</translation>
    </message>
    <message>
        <source>Not current</source>
        <translation>Not current</translation>
    </message>
    <message>
        <source>Devices</source>
        <translation>Devices</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>State</source>
        <translation>State</translation>
    </message>
    <message>
        <source>Events</source>
        <translation>Events</translation>
    </message>
    <message>
        <source>Previous period</source>
        <translation>Previous period</translation>
    </message>
    <message>
        <source>Trend</source>
        <translation>Trend</translation>
    </message>
    <message>
        <source>Most frequent type</source>
        <translation>Most frequent type</translation>
    </message>
    <message>
        <source>Fetched</source>
        <translation>Fetched</translation>
    </message>
    <message>
        <source>Reason</source>
        <translation>Reason</translation>
    </message>
    <message>
        <source>Site total</source>
        <translation>Site total</translation>
    </message>
    <message>
        <source>Event Dashboard site overview</source>
        <translation>Event Dashboard site overview</translation>
    </message>
    <message>
        <source>Period: %1</source>
        <translation>Period: %1</translation>
    </message>
    <message>
        <source>Newest figures: %1</source>
        <translation>Newest figures: %1</translation>
    </message>
    <message>
        <source>Site total: %1 (%2), today %3</source>
        <translation>Site total: %1 (%2), today %3</translation>
    </message>
    <message>
        <source>Devices that did not answer</source>
        <translation>Devices that did not answer</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>By day</source>
        <translation>By day</translation>
    </message>
    <message>
        <source>The picture of the overview cannot be made.</source>
        <translation>The picture of the overview cannot be made.</translation>
    </message>
</context>
<context>
    <name>Zentora::CHeatMapChart</name>
    <message>
        <source>No values</source>
        <translation>No values</translation>
    </message>
    <message>
        <source>%1 rows of %2 cells, from %3 to %4</source>
        <translation>%1 rows of %2 cells, from %3 to %4</translation>
    </message>
</context>
</TS>
