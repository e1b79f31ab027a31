<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en">
<context>
    <name>EventDashClient</name>
    <message>
        <source>The dashboard&apos;s first search did not end in time.</source>
        <translation>Die erste Abfrage des Dashboards ist nicht rechtzeitig zu Ende gegangen.</translation>
    </message>
    <message>
        <source>No AI module in &quot;%1&quot; can write a report.</source>
        <translation>Kein KI-Modul in „%1“ kann einen Bericht schreiben.</translation>
    </message>
    <message>
        <source>The list of devices cannot be read: %1</source>
        <translation>Die Geräteliste kann nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>The password of device &quot;%1&quot; should be in the environment variable %2, which is not set; you will be asked for it.</source>
        <translation>Das Passwort des Geräts „%1“ sollte in der Umgebungsvariablen %2 stehen, die aber nicht gesetzt ist; Sie werden danach gefragt.</translation>
    </message>
    <message>
        <source>The texts for the language &quot;%1&quot; are missing; some texts may show as internal names.</source>
        <translation>Die Texte für die Sprache „%1“ fehlen; manche Texte erscheinen womöglich als interne Namen.</translation>
    </message>
    <message>
        <source>The texts for the language &quot;%1&quot; are missing; the texts are shown in English.</source>
        <translation>Die Texte für die Sprache „%1“ fehlen; die Texte erscheinen auf Englisch.</translation>
    </message>
    <message>
        <source>Event Dashboard</source>
        <translation>Ereignis-Dashboard</translation>
    </message>
    <message>
        <source>The log file in &quot;%1&quot; cannot be written.</source>
        <translation>Die Protokolldatei in „%1“ kann nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>Password for %1</source>
        <translation>Passwort für %1</translation>
    </message>
    <message>
        <source>The device refused the last password.</source>
        <translation>Das Gerät hat das letzte Passwort abgelehnt.</translation>
    </message>
    <message>
        <source>Password of user &quot;%1&quot; on device &quot;%2&quot; (%3):</source>
        <translation>Passwort des Benutzers „%1“ auf dem Gerät „%2“ (%3):</translation>
    </message>
    <message>
        <source>Remember the password in the desktop&apos;s keyring</source>
        <translation>Passwort im Schlüsselbund der Arbeitsumgebung speichern</translation>
    </message>
    <message>
        <source>Event Dashboard is already running for &quot;%1&quot;; its window was brought to the front.</source>
        <translation>Ereignis-Dashboard läuft bereits für „%1“; sein Fenster wurde nach vorn geholt.</translation>
    </message>
    <message>
        <source>another eventdash-client (process %1) uses the data folder &quot;%2&quot;.</source>
        <translation>ein anderer eventdash-client (Prozess %1) verwendet den Datenordner „%2“.</translation>
    </message>
</context>
<context>
    <name>EventDashClient::ClientWindow</name>
    <message>
        <source>The client&apos;s images and themes are missing from this build.</source>
        <translation>In diesem Build fehlen die Bilder und Designs des Clients.</translation>
    </message>
    <message>
        <source>Event Dashboard</source>
        <translation>Ereignis-Dashboard</translation>
    </message>
    <message>
        <source>The client&apos;s window icon is missing.</source>
        <translation>Das Fenstersymbol des Clients fehlt.</translation>
    </message>
    <message>
        <source>The client&apos;s dark theme could not be found; the window uses the plain look.</source>
        <translation>Das dunkle Design des Clients wurde nicht gefunden; das Fenster wird schlicht dargestellt.</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Minimise</source>
        <translation>Minimieren</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>No AI module is loaded yet.</source>
        <translation>Noch ist kein KI-Modul geladen.</translation>
    </message>
    <message>
        <source>Hide these messages</source>
        <translation>Diese Meldungen ausblenden</translation>
    </message>
    <message>
        <source>The icon of the AI module &quot;%1&quot; is missing.</source>
        <translation>Das Symbol des KI-Moduls „%1“ fehlt.</translation>
    </message>
    <message>
        <source>No AI module could be loaded. The messages below say why.</source>
        <translation>Es konnte kein KI-Modul geladen werden. Die Meldungen unten nennen den Grund.</translation>
    </message>
    <message>
        <source>No AI module could be loaded.</source>
        <translation>Es konnte kein KI-Modul geladen werden.</translation>
    </message>
    <message>
        <source>Automatic setup is not available for the loaded modules.</source>
        <translation>Die automatische Einrichtung ist für die geladenen Module nicht verfügbar.</translation>
    </message>
    <message>
        <source>Automatic setup needs an AI module, but none is loaded.</source>
        <translation>Die automatische Einrichtung braucht ein KI-Modul, es ist aber keines geladen.</translation>
    </message>
    <message>
        <source>The window could not be drawn.</source>
        <translation>Das Fenster konnte nicht gezeichnet werden.</translation>
    </message>
    <message>
        <source>The screenshot &quot;%1&quot; cannot be written: %2</source>
        <translation>Das Bildschirmfoto „%1“ kann nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>Opens the settings of the module shown.</source>
        <translation>Öffnet die Einstellungen des angezeigten Moduls.</translation>
    </message>
    <message>
        <source>Minimises the window.</source>
        <translation>Minimiert das Fenster.</translation>
    </message>
    <message>
        <source>Closes the client.</source>
        <translation>Schließt den Client.</translation>
    </message>
    <message>
        <source>Maximise</source>
        <translation>Maximieren</translation>
    </message>
    <message>
        <source>Makes the window fill the screen, or restores its size.</source>
        <translation>Lässt das Fenster den Bildschirm füllen oder stellt seine Größe wieder her.</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Wiederherstellen</translation>
    </message>
    <message>
        <source>Event Dashboard — %1</source>
        <translation>Ereignis-Dashboard — %1</translation>
    </message>
    <message>
        <source>Client settings</source>
        <translation>Client-Einstellungen</translation>
    </message>
    <message>
        <source>Opens the client&apos;s settings: language and devices.</source>
        <translation>Öffnet die Einstellungen des Clients: Sprache und Geräte.</translation>
    </message>
    <message>
        <source>Devices</source>
        <translation>Geräte</translation>
    </message>
    <message>
        <source>Adds, edits, checks and removes the devices.</source>
        <translation>Geräte hinzufügen, bearbeiten, prüfen und entfernen.</translation>
    </message>
</context>
<context>
    <name>EventDashClient::PasswordPrompt</name>
    <message>
        <source>Device password</source>
        <translation>Gerätepasswort</translation>
    </message>
    <message>
        <source>Password of user &quot;%1&quot; on device &quot;%2&quot; (%3):</source>
        <translation>Passwort des Benutzers „%1“ auf dem Gerät „%2“ (%3):</translation>
    </message>
</context>
<context>
    <name>EventDashClient::PluginLoader</name>
    <message>
        <source>its name is not lib&lt;name&gt;.so</source>
        <translation>der Name nicht die Form lib&lt;Name&gt;.so hat</translation>
    </message>
    <message>
        <source>it cannot be read</source>
        <translation>die Datei nicht lesbar ist</translation>
    </message>
    <message>
        <source>it is a link to a file elsewhere</source>
        <translation>es ein Verweis auf eine Datei an anderer Stelle ist</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>es keine reguläre Datei ist</translation>
    </message>
    <message>
        <source>The module folder &quot;%1&quot; is not a full path, so no AI module was loaded.</source>
        <translation>Der Modulordner „%1“ ist kein vollständiger Pfad, daher wurde kein KI-Modul geladen.</translation>
    </message>
    <message>
        <source>The module folder &quot;%1&quot; does not exist, so no AI module was loaded.</source>
        <translation>Der Modulordner „%1“ existiert nicht, daher wurde kein KI-Modul geladen.</translation>
    </message>
    <message>
        <source>The module folder &quot;%1&quot; was not used because %2.</source>
        <translation>Der Modulordner „%1“ wurde nicht verwendet, weil %2.</translation>
    </message>
    <message>
        <source>No AI module was found in the folder &quot;%1&quot;.</source>
        <translation>Im Ordner „%1“ wurde kein KI-Modul gefunden.</translation>
    </message>
    <message>
        <source>The module file &quot;%1&quot; was not loaded because %2.</source>
        <translation>Die Moduldatei „%1“ wurde nicht geladen, weil %2.</translation>
    </message>
    <message>
        <source>The module file &quot;%1&quot; could not be loaded (%2).</source>
        <translation>Die Moduldatei „%1“ konnte nicht geladen werden (%2).</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; is not an AI module of this client and was skipped.</source>
        <translation>Die Datei „%1“ ist kein KI-Modul dieses Clients und wurde übersprungen.</translation>
    </message>
    <message>
        <source>The AI module &quot;%1&quot; did not start and was skipped.</source>
        <translation>Das KI-Modul „%1“ ist nicht gestartet und wurde übersprungen.</translation>
    </message>
    <message>
        <source>The AI module &quot;%1&quot; is loaded twice; the copy in &quot;%2&quot; was skipped.</source>
        <translation>Das KI-Modul „%1“ ist doppelt vorhanden; die Kopie in „%2“ wurde übersprungen.</translation>
    </message>
    <message>
        <source>The AI module &quot;%1&quot; has nothing to show and was skipped.</source>
        <translation>Das KI-Modul „%1“ hat nichts anzuzeigen und wurde übersprungen.</translation>
    </message>
    <message>
        <source>it belongs to another user</source>
        <translation>ein anderer Benutzer der Eigentümer ist</translation>
    </message>
    <message>
        <source>other users may change it</source>
        <translation>andere Benutzer Schreibrechte darauf haben</translation>
    </message>
</context>
<context>
    <name>EventDashboard</name>
    <message>
        <source>The report of every device takes no device, event types or bucket of its own.</source>
        <translation>Der Bericht aller Geräte nimmt kein eigenes Gerät, keine Ereignistypen und keine Einteilung.</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>Written, but %1 of %2 devices did not answer: %3.</source>
        <translation>Geschrieben, aber %1 von %2 Geräten haben nicht geantwortet: %3.</translation>
    </message>
    <message>
        <source>Today</source>
        <translation>Heute</translation>
    </message>
    <message>
        <source>Yesterday</source>
        <translation>Gestern</translation>
    </message>
    <message>
        <source>This week</source>
        <translation>Diese Woche</translation>
    </message>
    <message>
        <source>Last week</source>
        <translation>Letzte Woche</translation>
    </message>
    <message>
        <source>This month</source>
        <translation>Dieser Monat</translation>
    </message>
    <message>
        <source>Last month</source>
        <translation>Letzter Monat</translation>
    </message>
    <message>
        <source>Last 7 days</source>
        <translation>Letzte 7 Tage</translation>
    </message>
    <message>
        <source>Last 31 days</source>
        <translation>Letzte 31 Tage</translation>
    </message>
    <message>
        <source>Last 90 days</source>
        <translation>Letzte 90 Tage</translation>
    </message>
    <message>
        <source>Last 12 months</source>
        <translation>Letzte 12 Monate</translation>
    </message>
    <message>
        <source>Custom range</source>
        <translation>Eigener Zeitraum</translation>
    </message>
    <message>
        <source>By hour</source>
        <translation>Nach Stunden</translation>
    </message>
    <message>
        <source>By day</source>
        <translation>Nach Tagen</translation>
    </message>
    <message>
        <source>By week</source>
        <translation>Nach Wochen</translation>
    </message>
    <message>
        <source>By month</source>
        <translation>Nach Monaten</translation>
    </message>
    <message>
        <source>The settings file &quot;%1&quot; is in use by another program; try again later.</source>
        <translation>Die Einstellungsdatei &quot;%1&quot; wird von einem anderen Programm verwendet; versuchen Sie es später erneut.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not an event type key.</source>
        <translation>„%1“ ist kein Ereignistyp-Schlüssel.</translation>
    </message>
    <message>
        <source>%1 devices are called &quot;%2&quot;; name one by its GUID (see --list-devices).</source>
        <translation>%1 Geräte heißen „%2“; nennen Sie eines mit seiner GUID (siehe --list-devices).</translation>
    </message>
    <message>
        <source>At most %1 event types can be shown.</source>
        <translation>Es können höchstens %1 Ereignistypen gezeigt werden.</translation>
    </message>
    <message>
        <source>No device is registered yet (see --add-device).</source>
        <translation>Noch ist kein Gerät registriert (siehe --add-device).</translation>
    </message>
    <message>
        <source>No registered device is called &quot;%1&quot; (see --list-devices).</source>
        <translation>Kein registriertes Gerät heißt „%1“ (siehe --list-devices).</translation>
    </message>
    <message>
        <source>The list of devices cannot be read: %1</source>
        <translation>Die Geräteliste kann nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>The period must be 7 or 31 days.</source>
        <translation>Der Zeitraum muss 7 oder 31 Tage sein.</translation>
    </message>
    <message>
        <source>The report file &quot;%1&quot; must end in .csv, .pdf or .png.</source>
        <translation>Die Berichtsdatei „%1“ muss auf .csv, .pdf oder .png enden.</translation>
    </message>
    <message>
        <source>The search failed: %1</source>
        <translation>Die Suche ist fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>No device was named.</source>
        <translation>Es wurde kein Gerät genannt.</translation>
    </message>
    <message>
        <source>The device&apos;s dashboard settings could not be deleted: %1</source>
        <translation>Die Dashboard-Einstellungen des Geräts konnten nicht gelöscht werden: %1</translation>
    </message>
    <message>
        <source>The device&apos;s stored dashboard figures could not be deleted.</source>
        <translation>Die gespeicherten Dashboard-Zahlen des Geräts konnten nicht gelöscht werden.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a period; the periods are %2.</source>
        <translation>„%1“ ist kein Zeitraum; die Zeiträume sind %2.</translation>
    </message>
    <message>
        <source>The period needs a first and a last day, the first not after the last.</source>
        <translation>Der Zeitraum braucht einen ersten und einen letzten Tag, der erste nicht nach dem letzten.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a bucket; the buckets are hour, day, week and month.</source>
        <translation>„%1“ ist keine Einteilung; die Einteilungen sind hour, day, week und month.</translation>
    </message>
    <message>
        <source>A report has one period: the days or a picked period, not both.</source>
        <translation>Ein Bericht hat einen Zeitraum: die Tage oder einen gewählten Zeitraum, nicht beides.</translation>
    </message>
    <message>
        <source>This period cannot be counted by %1 (by %2 it can).</source>
        <translation>Dieser Zeitraum kann nicht nach %1 gezählt werden (nach %2 schon).</translation>
    </message>
    <message>
        <source>The period has not begun yet.</source>
        <translation>Der Zeitraum hat noch nicht begonnen.</translation>
    </message>
</context>
<context>
    <name>EventDashboard::CChartTableToggle</name>
    <message>
        <source>Select all</source>
        <translation>Alle auswählen</translation>
    </message>
    <message>
        <source>Selects every row of the table.</source>
        <translation>Wählt alle Zeilen der Tabelle aus.</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>Event type</source>
        <translation>Ereignistyp</translation>
    </message>
    <message>
        <source>Events</source>
        <translation>Ereignisse</translation>
    </message>
    <message>
        <source>Events by day as a table</source>
        <translation>Ereignisse pro Tag als Tabelle</translation>
    </message>
    <message>
        <source>Events by day: show as table</source>
        <translation>Ereignisse pro Tag: als Tabelle zeigen</translation>
    </message>
    <message>
        <source>Events by type as a table</source>
        <translation>Ereignisse pro Typ als Tabelle</translation>
    </message>
    <message>
        <source>Events by type: show as table</source>
        <translation>Ereignisse pro Typ: als Tabelle zeigen</translation>
    </message>
    <message>
        <source>Share</source>
        <translation>Anteil</translation>
    </message>
    <message>
        <source>Show as chart</source>
        <translation>Als Diagramm zeigen</translation>
    </message>
    <message>
        <source>Show as table</source>
        <translation>Als Tabelle zeigen</translation>
    </message>
    <message>
        <source>Total</source>
        <translation>Gesamt</translation>
    </message>
    <message>
        <source>Trend</source>
        <translation>Trend</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>Hinweis</translation>
    </message>
    <message>
        <source>CountCutTip</source>
        <translation>Mindestens so viele: Die Antwort des Geräts kann keine größere Anzahl ausdrücken.</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Beginn</translation>
    </message>
    <message>
        <source>Events by weekday and hour as a table</source>
        <translation>Ereignisse nach Wochentag und Stunde als Tabelle</translation>
    </message>
    <message>
        <source>Events by weekday and hour: show as table</source>
        <translation>Ereignisse nach Wochentag und Stunde: als Tabelle zeigen</translation>
    </message>
    <message>
        <source>Weekday</source>
        <translation>Wochentag</translation>
    </message>
</context>
<context>
    <name>EventDashboard::CDashboardBanner</name>
    <message>
        <source>AdviceUnreachable</source>
        <translation>Prüfen Sie, ob das Gerät eingeschaltet und erreichbar ist.</translation>
    </message>
    <message>
        <source>AdviceWrongPassword</source>
        <translation>Geben Sie das aktuelle Passwort ein, um fortzufahren.</translation>
    </message>
    <message>
        <source>AdviceTimedOut</source>
        <translation>Es ist vielleicht ausgelastet; das Dashboard versucht es erneut.</translation>
    </message>
    <message>
        <source>AdviceUnreadable</source>
        <translation>Prüfen Sie, ob seine Software die Ereignisstatistik unterstützt.</translation>
    </message>
    <message>
        <source>AdviceNoAnalysis</source>
        <translation>Wählen Sie in den Einstellungen ein Analysegerät.</translation>
    </message>
    <message>
        <source>EnterPassword</source>
        <translation>Passwort eingeben…</translation>
    </message>
    <message>
        <source>RetryNow</source>
        <translation>Jetzt erneut versuchen</translation>
    </message>
    <message>
        <source>FailedAtNextTry</source>
        <translation>Fehlgeschlagen um %1; nächster Versuch um %2.</translation>
    </message>
    <message>
        <source>ShowingFiguresAsOf</source>
        <translation>Die angezeigten Zahlen haben den Stand %1 (%2).</translation>
    </message>
</context>
<context>
    <name>EventDashboard::CDashboardExporter</name>
    <message>
        <source>%1 to %2 (%3 days)</source>
        <translation>%1 bis %2 (%3 Tage)</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Gerät</translation>
    </message>
    <message>
        <source>Device: %1</source>
        <translation>Gerät: %1</translation>
    </message>
    <message>
        <source>Event Dashboard report</source>
        <translation>Bericht des Ereignis-Dashboards</translation>
    </message>
    <message>
        <source>Event type</source>
        <translation>Ereignistyp</translation>
    </message>
    <message>
        <source>Events</source>
        <translation>Ereignisse</translation>
    </message>
    <message>
        <source>Events by day</source>
        <translation>Ereignisse pro Tag</translation>
    </message>
    <message>
        <source>Events by task</source>
        <translation>Ereignisse pro Aufgabe</translation>
    </message>
    <message>
        <source>Events by type</source>
        <translation>Ereignisse pro Typ</translation>
    </message>
    <message>
        <source>Fetched</source>
        <translation>Abgerufen</translation>
    </message>
    <message>
        <source>Fetched: %1</source>
        <translation>Abgerufen: %1</translation>
    </message>
    <message>
        <source>From</source>
        <translation>Von</translation>
    </message>
    <message>
        <source>Key</source>
        <translation>Schlüssel</translation>
    </message>
    <message>
        <source>Most frequent event type</source>
        <translation>Häufigster Ereignistyp</translation>
    </message>
    <message>
        <source>Period: %1</source>
        <translation>Zeitraum: %1</translation>
    </message>
    <message>
        <source>Previous period</source>
        <translation>Voriger Zeitraum</translation>
    </message>
    <message>
        <source>Task</source>
        <translation>Aufgabe</translation>
    </message>
    <message>
        <source>Task ID</source>
        <translation>Aufgaben-ID</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; cannot be written: %2</source>
        <translation>Die Datei „%1“ kann nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>The file name &quot;%1&quot; must end in .csv, .png or .pdf.</source>
        <translation>Der Dateiname „%1“ muss auf .csv, .png oder .pdf enden.</translation>
    </message>
    <message>
        <source>The picture of the dashboard cannot be made.</source>
        <translation>Das Bild des Dashboards kann nicht erstellt werden.</translation>
    </message>
    <message>
        <source>To</source>
        <translation>Bis</translation>
    </message>
    <message>
        <source>Total</source>
        <translation>Gesamt</translation>
    </message>
    <message>
        <source>Total: %1 (%2)</source>
        <translation>Gesamt: %1 (%2)</translation>
    </message>
    <message>
        <source>Trend</source>
        <translation>Trend</translation>
    </message>
    <message>
        <source>no PDF page</source>
        <translation>keine PDF-Seite</translation>
    </message>
    <message>
        <source>Compared with</source>
        <translation>Verglichen mit</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>Hinweis</translation>
    </message>
    <message>
        <source>Partial</source>
        <translation>Unvollständig</translation>
    </message>
    <message>
        <source>Unusual</source>
        <translation>Ungewöhnlich</translation>
    </message>
    <message>
        <source>A count marked &gt;= reached 2147483647, the most the device's answer can express; it may have been more.</source>
        <translation>Eine mit &gt;= markierte Anzahl erreichte 2147483647, das Höchste, was die Antwort des Geräts ausdrücken kann; es können mehr gewesen sein.</translation>
    </message>
    <message>
        <source>A count marked ≥ reached 2,147,483,647, the most the device's answer can express; it may have been more.</source>
        <translation>Eine mit ≥ markierte Anzahl erreichte 2.147.483.647, das Höchste, was die Antwort des Geräts ausdrücken kann; es können mehr gewesen sein.</translation>
    </message>
    <message>
        <source>Trends compare with %1 to %2, the same time %3 days earlier.</source>
        <translation>Trends vergleichen mit %1 bis %2, derselben Zeit %3 Tage früher.</translation>
    </message>
    <message>
        <source>Event Dashboard report — %1</source>
        <translation>Ereignis-Dashboard-Bericht — %1</translation>
    </message>
    <message>
        <source>Events by hour</source>
        <translation>Ereignisse pro Stunde</translation>
    </message>
    <message>
        <source>Events by week</source>
        <translation>Ereignisse pro Woche</translation>
    </message>
    <message>
        <source>Events by month</source>
        <translation>Ereignisse pro Monat</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Beginn</translation>
    </message>
    <message>
        <source>Events by weekday and hour</source>
        <translation>Ereignisse nach Wochentag und Stunde</translation>
    </message>
    <message>
        <source>Weekday</source>
        <translation>Wochentag</translation>
    </message>
    <message>
        <source>When events happen, %1 to %2, by hour</source>
        <translation>Wann Ereignisse geschehen, %1 bis %2, nach Stunden</translation>
    </message>
</context>
<context>
    <name>EventDashboard::CDashboardStatusLine</name>
    <message>
        <source>RefreshNow</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>RefreshNowTip</source>
        <translation>Die Zahlen des Geräts jetzt abfragen (F5)</translation>
    </message>
    <message>
        <source>PeriodLast7Days</source>
        <translation>Letzte 7 Tage, %1</translation>
    </message>
    <message>
        <source>PeriodLast31Days</source>
        <translation>Letzte 31 Tage, %1</translation>
    </message>
    <message>
        <source>UpdatedAt</source>
        <translation>Aktualisiert %1</translation>
    </message>
    <message>
        <source>FiguresAsOf</source>
        <translation>Stand %1 (%2)</translation>
    </message>
    <message>
        <source>NextRefreshAt</source>
        <translation>Nächste Aktualisierung %1</translation>
    </message>
</context>
<context>
    <name>EventDashboard::CEventDashboardDlg</name>
    <message>
        <source>The previous period could not be read.</source>
        <translation>Der vorige Zeitraum konnte nicht gelesen werden.</translation>
    </message>
    <message>
        <source>SettingsMovedAside</source>
        <translation>Die Einstellungsdatei %1 konnte nicht gelesen werden; sie wurde als %2 aufbewahrt, die Einstellungen werden jetzt in einer neuen Datei gespeichert.</translation>
    </message>
    <message>
        <source>SettingsInUse</source>
        <translation>Die Einstellungsdatei %1 wird von einem anderen Programm verwendet. Das Dashboard zeigt nichts Gespeichertes, bis sie frei ist, und versucht es alle paar Sekunden erneut.</translation>
    </message>
    <message>
        <source>CacheMovedAside</source>
        <translation>Der Ergebnisspeicher %1 konnte nicht gelesen werden (%2); er wurde als %3 aufbewahrt und ein neuer angelegt.</translation>
    </message>
    <message>
        <source>CacheInUse</source>
        <translation>Der Ergebnisspeicher %1 wird von einem anderen Programm verwendet: Die letzten Zahlen werden weder gezeigt noch aufbewahrt, bis er frei ist. Das Dashboard versucht es alle paar Sekunden erneut.</translation>
    </message>
    <message>
        <source>CacheUnavailable</source>
        <translation>Der Ergebnisspeicher %1 kann nicht verwendet werden (%2): Die letzten Zahlen werden weder gezeigt noch aufbewahrt.</translation>
    </message>
    <message>
        <source>SettingsDamaged</source>
        <translation>Die Einstellungsdatei %1 kann nicht gelesen werden (%2). Das Dashboard verwendet Standardeinstellungen; beim Speichern wird die beschädigte Datei unter neuem Namen aufbewahrt und eine neue angelegt.</translation>
    </message>
    <message>
        <source>SettingsNotWritable</source>
        <translation>Die Einstellungsdatei %1 kann nicht verwendet werden (%2). Einstellungen können erst gespeichert werden, wenn das behoben ist.</translation>
    </message>
    <message>
        <source>LoadingFigures</source>
        <translation>Wird geladen…</translation>
    </message>
    <message>
        <source>NoFiguresYet</source>
        <translation>Noch keine Zahlen: Das Gerät hat nicht geantwortet.</translation>
    </message>
    <message>
        <source>NoFiguresYetCancelled</source>
        <translation>Noch keine Zahlen: Die Suche wurde abgebrochen.</translation>
    </message>
    <message>
        <source>NoEventsLast7Days</source>
        <translation>Keine Ereignisse der gewählten Typen in den letzten 7 Tagen</translation>
    </message>
    <message>
        <source>NoEventsLast31Days</source>
        <translation>Keine Ereignisse der gewählten Typen in den letzten 31 Tagen</translation>
    </message>
    <message>
        <source>CSV file (*.csv)</source>
        <translation>CSV-Datei (*.csv)</translation>
    </message>
    <message>
        <source>Export the dashboard</source>
        <translation>Dashboard exportieren</translation>
    </message>
    <message>
        <source>No filter</source>
        <translation>Kein Filter</translation>
    </message>
    <message>
        <source>Filtered: %1 ✕</source>
        <translation>Gefiltert: %1 ✕</translation>
    </message>
    <message>
        <source>Shows all figures again (Esc).</source>
        <translation>Zeigt wieder alle Zahlen (Esc).</translation>
    </message>
    <message>
        <source>Filtered: %1</source>
        <translation>Gefiltert: %1</translation>
    </message>
    <message>
        <source>Press to show all figures again.</source>
        <translation>Drücken, um wieder alle Zahlen zu zeigen.</translation>
    </message>
    <message>
        <source>Events of %1</source>
        <translation>Ereignisse von %1</translation>
    </message>
    <message>
        <source>Filtered: the counts of task %1.</source>
        <translation>Gefiltert: die Anzahlen der Aufgabe %1.</translation>
    </message>
    <message>
        <source>Filtered: only %1 is shown.</source>
        <translation>Gefiltert: nur %1 wird gezeigt.</translation>
    </message>
    <message>
        <source>Filtered: each task&apos;s count of %1, most first.</source>
        <translation>Gefiltert: die Anzahl von %1 je Aufgabe, die meisten zuerst.</translation>
    </message>
    <message>
        <source>Export…</source>
        <translation>Exportieren…</translation>
    </message>
    <message>
        <source>PDF report (*.pdf)</source>
        <translation>PDF-Bericht (*.pdf)</translation>
    </message>
    <message>
        <source>PNG picture (*.png)</source>
        <translation>PNG-Bild (*.png)</translation>
    </message>
    <message>
        <source>The dashboard was written to &quot;%1&quot;.</source>
        <translation>Das Dashboard wurde in „%1“ gespeichert.</translation>
    </message>
    <message>
        <source>Writes the shown figures to a CSV file, a PNG picture or a PDF report.</source>
        <translation>Schreibt die gezeigten Zahlen in eine CSV-Datei, ein PNG-Bild oder einen PDF-Bericht.</translation>
    </message>
    <message>
        <source>SearchCancelled</source>
        <translation>Suche abgebrochen.</translation>
    </message>
    <message>
        <source>SearchingTheDataFailed</source>
        <translation>Die Daten konnten nicht abgefragt werden.</translation>
    </message>
    <message>
        <source>DISrACWDGYpcjcygGB</source>
        <translation>Gesamt</translation>
    </message>
    <message>
        <source>Task</source>
        <translation>Aufgabe</translation>
    </message>
    <message>
        <source>RlDEpLwyacQciTuaX</source>
        <translation>Häufigstes Ereignis</translation>
    </message>
    <message>
        <source>TheNumberOfDGXHXSVX</source>
        <translation>Anzahl der Ereignisse</translation>
    </message>
    <message>
        <source>Event</source>
        <translation>Ereignistyp</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>CrossTheCordonzUkSOYzrSg</source>
        <translation>Linienüberschreitung</translation>
    </message>
    <message>
        <source>IntrusionDetection</source>
        <translation>Eindringen</translation>
    </message>
    <message>
        <source>RegionEntranceDetection</source>
        <translation>Bereichseintritt</translation>
    </message>
    <message>
        <source>RegionExitingDetection</source>
        <translation>Bereichsaustritt</translation>
    </message>
    <message>
        <source>LoiteringDetection</source>
        <translation>Herumlungern</translation>
    </message>
    <message>
        <source>StopTestingMF8GGFLC</source>
        <translation>Falschparken</translation>
    </message>
    <message>
        <source>UnattendedBaggageDetection</source>
        <translation>Unbeaufsichtigtes Gepäck</translation>
    </message>
    <message>
        <source>ObjectRemovalDetection</source>
        <translation>Objektentfernung</translation>
    </message>
    <message>
        <source>AndTesting</source>
        <translation>Aufstehen</translation>
    </message>
    <message>
        <source>KeyPersonGettingUpAlarm</source>
        <translation>Aufstehen einer Zielperson</translation>
    </message>
    <message>
        <source>BrokenLineClimbingAlarm</source>
        <translation>Klettern</translation>
    </message>
    <message>
        <source>LeaveDetection</source>
        <translation>Verlassen des Postens</translation>
    </message>
    <message>
        <source>ToiletTimeoutDetectibQLMdfqE</source>
        <translation>Zu lange Toilettenzeit</translation>
    </message>
    <message>
        <source>SoundIntensityMutationDetection</source>
        <translation>Plötzliche Lautstärkeänderung</translation>
    </message>
    <message>
        <source>NumberOfAbnormallNdBrLJxDA</source>
        <translation>Änderung der Personenzahl</translation>
    </message>
    <message>
        <source>YardTarryAlarm</source>
        <translation>Zu langer Hofaufenthalt</translation>
    </message>
    <message>
        <source>VigorousExerciseTest</source>
        <translation>Heftige Bewegung</translation>
    </message>
    <message>
        <source>PersonnelStandingTesdnCkILYn</source>
        <translation>Stehende Person</translation>
    </message>
    <message>
        <source>SittingStill</source>
        <translation>Regungsloses Sitzen</translation>
    </message>
    <message>
        <source>PlayMobilePhoneELjsJwAM</source>
        <translation>Handynutzung</translation>
    </message>
    <message>
        <source>NonpoliceInvasionxaJBLpwn</source>
        <translation>Eindringen Unbefugter</translation>
    </message>
    <message>
        <source>ThePoliceWereNotPresvcpPvxQs</source>
        <translation>Beamter abwesend</translation>
    </message>
    <message>
        <source>AllOfASuddenFallOnThIpcQjJfE</source>
        <translation>Sturz</translation>
    </message>
    <message>
        <source>ParabolicDetectionCwQRzMmDGw</source>
        <translation>Geworfener Gegenstand</translation>
    </message>
    <message>
        <source>FastMovingDetection</source>
        <translation>Schnelle Bewegung</translation>
    </message>
    <message>
        <source>PeopleGatheringDetection</source>
        <translation>Menschenansammlung</translation>
    </message>
    <message>
        <source>RegionalPeopleCountingAlarm</source>
        <translation>Personenzählung im Bereich</translation>
    </message>
    <message>
        <source>PhysicalConfrontatioEwtlGLsH</source>
        <translation>Körperliche Auseinandersetzung</translation>
    </message>
    <message>
        <source>TheNumberOfStatistics</source>
        <translation>Personenzählstatistik</translation>
    </message>
    <message>
        <source>TimeoutDetectionaOuaHHF</source>
        <translation>Zu langer Aufenthalt</translation>
    </message>
    <message>
        <source>PhysicalConflictindoUPOVRiJK</source>
        <translation>Auseinandersetzung in Innenräumen</translation>
    </message>
    <message>
        <source>CrowdSituationAnalysDePzebn</source>
        <translation>Analyse der Menschenmenge</translation>
    </message>
    <message>
        <source>RpSpJqBszIUcicrQP</source>
        <translation>Uniformerkennung</translation>
    </message>
    <message>
        <source>Tarnel_Client.SingleDetectionXqCDluVzfA.name</source>
        <translation>Allein gelassene Person</translation>
    </message>
    <message>
        <source>Total%1</source>
        <translation>Gesamt: %1</translation>
    </message>
    <message>
        <source>StatisticsDate%1</source>
        <translation>Stand der Statistik: %1</translation>
    </message>
    <message>
        <source>SetupButton</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>SetupButtonDescription</source>
        <translation>Gerät, Ereignistypen, Zeitraum und Aktualisierungsintervall wählen.</translation>
    </message>
    <message>
        <source>NoSettingsYet</source>
        <translation>Noch keine Einstellungen</translation>
    </message>
    <message>
        <source>CountsCut</source>
        <translation>Eine Anzahl überstieg, was die Antwort des Geräts ausdrücken kann (2.147.483.647); sie wird als „≥ 2.147.483.647“ angezeigt.</translation>
    </message>
    <message>
        <source>CountCutNote</source>
        <translation>mindestens so viele: Die Antwort des Geräts kann keine größere Anzahl ausdrücken</translation>
    </message>
    <message>
        <source>HVPztbIpGtGwTNEBGw</source>
        <translation>Ereignisse nach Typ</translation>
    </message>
    <message>
        <source>ZciKMEDrkYrxDMsFP</source>
        <translation>Anzahl der Ereignisse je Ereignistyp</translation>
    </message>
    <message>
        <source>EventTime</source>
        <translation>Ereignisse nach Tag</translation>
    </message>
    <message>
        <source>CCvfNDIqCXAmHaWfwf</source>
        <translation>Anzahl der Ereignisse je Tag</translation>
    </message>
    <message>
        <source>TrRBgmngXNGrJSiHd</source>
        <translation>Ereignisse nach Analyseaufgabe</translation>
    </message>
    <message>
        <source>Events by Hour</source>
        <translation>Ereignisse nach Stunde</translation>
    </message>
    <message>
        <source>Number of Events per Hour</source>
        <translation>Anzahl der Ereignisse je Stunde</translation>
    </message>
    <message>
        <source>Events by Week</source>
        <translation>Ereignisse nach Woche</translation>
    </message>
    <message>
        <source>Number of Events per Week</source>
        <translation>Anzahl der Ereignisse je Woche</translation>
    </message>
    <message>
        <source>Events by Month</source>
        <translation>Ereignisse nach Monat</translation>
    </message>
    <message>
        <source>Number of Events per Month</source>
        <translation>Anzahl der Ereignisse je Monat</translation>
    </message>
    <message>
        <source>Zoomed: %1 ✕</source>
        <translation>Vergrößert: %1 ✕</translation>
    </message>
    <message>
        <source>Not zoomed</source>
        <translation>Nicht vergrößert</translation>
    </message>
    <message>
        <source>Shows the whole period again (Esc, or a double-click on the chart).</source>
        <translation>Zeigt wieder den ganzen Zeitraum (Esc oder Doppelklick auf das Diagramm).</translation>
    </message>
    <message>
        <source>Zoomed: %1</source>
        <translation>Vergrößert: %1</translation>
    </message>
    <message>
        <source>Press to show the whole period again.</source>
        <translation>Drücken, um wieder den ganzen Zeitraum zu zeigen.</translation>
    </message>
    <message>
        <source>The stretch could not be read: %1</source>
        <translation>Der Ausschnitt konnte nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>← All devices</source>
        <translation>← Alle Geräte</translation>
    </message>
    <message>
        <source>Back to the overview of all devices (Alt+Left).</source>
        <translation>Zurück zur Übersicht aller Geräte (Alt+Links).</translation>
    </message>
    <message>
        <source>Back to all devices</source>
        <translation>Zurück zu allen Geräten</translation>
    </message>
    <message>
        <source>When events happen: events per weekday and hour</source>
        <translation>Wann Ereignisse geschehen: Ereignisse je Wochentag und Stunde</translation>
    </message>
    <message>
        <source>When events happen</source>
        <translation>Wann geschieht es?</translation>
    </message>
    <message>
        <source>d MMM</source>
        <translation>d. MMM</translation>
    </message>
    <message>
        <source>%1–%2, by hour</source>
        <translation>%1–%2, nach Stunden</translation>
    </message>
</context>
<context>
    <name>EventDashboard::CEventDashboardWid</name>
    <message>
        <source>All devices</source>
        <translation>Alle Geräte</translation>
    </message>
</context>
<context>
    <name>EventDashboard::COverviewModel</name>
    <message>
        <source>figures of %1</source>
        <translation>Stand %1</translation>
    </message>
    <message>
        <source>figures of %1 %2</source>
        <translation>Stand %1 %2</translation>
    </message>
    <message>
        <source>Current</source>
        <translation>Aktuell</translation>
    </message>
    <message>
        <source>Stale: %1</source>
        <translation>Veraltet: %1</translation>
    </message>
    <message>
        <source>Stale</source>
        <translation>Veraltet</translation>
    </message>
    <message>
        <source>Waiting for the device…</source>
        <translation>Warten auf das Gerät …</translation>
    </message>
    <message>
        <source>Wrong password</source>
        <translation>Falsches Passwort</translation>
    </message>
    <message>
        <source>No password</source>
        <translation>Kein Passwort</translation>
    </message>
    <message>
        <source>Certificate not trusted</source>
        <translation>Zertifikat nicht vertrauenswürdig</translation>
    </message>
    <message>
        <source>Cannot be reached</source>
        <translation>Nicht erreichbar</translation>
    </message>
    <message>
        <source>Device error</source>
        <translation>Gerätefehler</translation>
    </message>
    <message>
        <source>%1; %2</source>
        <translation>%1; %2</translation>
    </message>
    <message>
        <source>%1, asking…</source>
        <translation>%1, wird abgefragt …</translation>
    </message>
    <message>
        <source>No figures by day yet</source>
        <translation>Noch keine Zahlen nach Tag</translation>
    </message>
    <message numerus="yes">
        <source>%n day(s), %1 to %2 a day, last %3</source>
        <translation>
            <numerusform>%n Tag, %1 bis %2 am Tag, zuletzt %3</numerusform>
            <numerusform>%n Tage, %1 bis %2 am Tag, zuletzt %3</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 today so far</source>
        <translation>%1 heute bisher</translation>
    </message>
    <message>
        <source>most frequent: %1</source>
        <translation>am häufigsten: %1</translation>
    </message>
    <message>
        <source>none</source>
        <translation>keiner</translation>
    </message>
    <message>
        <source>Events by day over the period</source>
        <translation>Ereignisse nach Tag im Zeitraum</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Gerät</translation>
    </message>
    <message>
        <source>State</source>
        <translation>Zustand</translation>
    </message>
    <message>
        <source>Today so far</source>
        <translation>Heute bisher</translation>
    </message>
    <message>
        <source>Period</source>
        <translation>Zeitraum</translation>
    </message>
    <message>
        <source>Trend</source>
        <translation>Trend</translation>
    </message>
    <message>
        <source>By day</source>
        <translation>Nach Tag</translation>
    </message>
    <message>
        <source>Most frequent type</source>
        <translation>Häufigster Typ</translation>
    </message>
    <message numerus="yes">
        <source>Against the same time %n day(s) earlier</source>
        <translation>
            <numerusform>Gegenüber derselben Zeit %n Tag früher</numerusform>
            <numerusform>Gegenüber derselben Zeit %n Tage früher</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Last %n day(s)</source>
        <translation>
            <numerusform>Letzter %n Tag</numerusform>
            <numerusform>Letzte %n Tage</numerusform>
        </translation>
    </message>
    <message>
        <source>%1, %2</source>
        <translation>%1, %2</translation>
    </message>
    <message>
        <source>%1 events (%2)</source>
        <translation>%1 Ereignisse (%2)</translation>
    </message>
    <message>
        <source>%1 on the last day</source>
        <translation>%1 am letzten Tag</translation>
    </message>
    <message>
        <source>Last day</source>
        <translation>Letzter Tag</translation>
    </message>
</context>
<context>
    <name>EventDashboard::COverviewPage</name>
    <message>
        <source>All devices</source>
        <translation>Alle Geräte</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>Asks every device for its figures again (F5).</source>
        <translation>Fragt jedes Gerät erneut nach seinen Zahlen (F5).</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Stops asking the devices; every row keeps what it shows.</source>
        <translation>Beendet die Abfrage der Geräte; jede Zeile behält, was sie zeigt.</translation>
    </message>
    <message>
        <source>Export…</source>
        <translation>Exportieren …</translation>
    </message>
    <message>
        <source>Writes the overview to a CSV file, a PDF report or a PNG picture.</source>
        <translation>Schreibt die Übersicht in eine CSV-Datei, einen PDF-Bericht oder ein PNG-Bild.</translation>
    </message>
    <message>
        <source>Devices</source>
        <translation>Geräte</translation>
    </message>
    <message>
        <source>One row per device. Enter opens the device&apos;s dashboard; a column header sorts.</source>
        <translation>Eine Zeile je Gerät. Eingabe öffnet das Dashboard des Geräts; ein Spaltenkopf sortiert.</translation>
    </message>
    <message>
        <source>CSV file…</source>
        <translation>CSV-Datei …</translation>
    </message>
    <message>
        <source>PDF report…</source>
        <translation>PDF-Bericht …</translation>
    </message>
    <message>
        <source>PNG picture…</source>
        <translation>PNG-Bild …</translation>
    </message>
    <message numerus="yes">
        <source>All %n device(s) current.</source>
        <translation>
            <numerusform>Das %n Gerät ist aktuell.</numerusform>
            <numerusform>Alle %n Geräte aktuell.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 of %n device(s) not current.</source>
        <translation>
            <numerusform>%1 von %n Gerät nicht aktuell.</numerusform>
            <numerusform>%1 von %n Geräten nicht aktuell.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Asking %n device(s)…</source>
        <translation>
            <numerusform>%n Gerät wird abgefragt …</numerusform>
            <numerusform>%n Geräte werden abgefragt …</numerusform>
        </translation>
    </message>
    <message>
        <source>Asking the devices…</source>
        <translation>Die Geräte werden abgefragt …</translation>
    </message>
    <message>
        <source>PDF report (*.pdf)</source>
        <translation>PDF-Bericht (*.pdf)</translation>
    </message>
    <message>
        <source>PNG picture (*.png)</source>
        <translation>PNG-Bild (*.png)</translation>
    </message>
    <message>
        <source>CSV file (*.csv)</source>
        <translation>CSV-Datei (*.csv)</translation>
    </message>
    <message>
        <source>Export the overview</source>
        <translation>Übersicht exportieren</translation>
    </message>
    <message>
        <source>The overview was written to &quot;%1&quot;.</source>
        <translation>Die Übersicht wurde in „%1“ geschrieben.</translation>
    </message>
    <message>
        <source>Site total (%1): %2 events · today so far: %3 · %4</source>
        <translation>Standort gesamt (%1): %2 Ereignisse · heute bisher: %3 · %4</translation>
    </message>
    <message>
        <source>Site total (%1): %2 events · last day: %3 · %4</source>
        <translation>Standort gesamt (%1): %2 Ereignisse · letzter Tag: %3 · %4</translation>
    </message>
    <message>
        <source>Site total (%1): —</source>
        <translation>Standort gesamt (%1): —</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>Asks for the password of %1 and tries it at once.</source>
        <translation>Fragt nach dem Passwort von %1 und versucht es sofort.</translation>
    </message>
    <message>
        <source>Shows the certificate of %1 and how to trust it.</source>
        <translation>Zeigt das Zertifikat von %1 und wie ihm vertraut werden kann.</translation>
    </message>
</context>
<context>
    <name>EventDashboard::CEventSearchMgr</name>
    <message>
        <source>Search9GTDQOA9</source>
        <translation>Suche läuft…</translation>
    </message>
</context>
<context>
    <name>EventDashboard::CSetupDlg</name>
    <message>
        <source>AskingTheDeviceForItsEventTypes</source>
        <translation>Das Gerät wird nach seinen Ereignistypen gefragt…</translation>
    </message>
    <message>
        <source>NoDeviceToSaveFor</source>
        <translation>Noch kann kein Gerät gewählt werden: Die Einstellungen wurden nicht gespeichert.</translation>
    </message>
    <message>
        <source>EventTypesNotAnswered</source>
        <translation>Das Gerät hat seine Ereignistypen noch nicht genannt, deshalb wurden die Einstellungen nicht gespeichert. Versuchen Sie es erneut, sobald es antwortet.</translation>
    </message>
    <message>
        <source>SelectedOfLimit</source>
        <translation>%1 von %2 ausgewählt</translation>
    </message>
    <message>
        <source>Last%1Days</source>
        <translation>Letzte %1 Tage</translation>
    </message>
    <message>
        <source>%1h</source>
        <translation>%1 Std.</translation>
    </message>
    <message>
        <source>KYDKNDlXsyIJfhzpfqKSoZamYfIy</source>
        <translation>Sie können höchstens %1 Ereignistypen auswählen.</translation>
    </message>
    <message>
        <source>SaveSuccessful</source>
        <translation>Einstellungen gespeichert.</translation>
    </message>
    <message>
        <source>SaveFailed</source>
        <translation>Die Einstellungen konnten nicht gespeichert werden.</translation>
    </message>
    <message>
        <source>CloseButton</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>CloseButtonDescription</source>
        <translation>Schließt die Einstellungen, ohne zu speichern.</translation>
    </message>
</context>
<context>
    <name>EventDashboard::CountTrend</name>
    <message>
        <source>trend unavailable</source>
        <translation>Trend nicht verfügbar</translation>
    </message>
    <message>
        <source>no change</source>
        <translation>unverändert</translation>
    </message>
    <message>
        <source>new</source>
        <translation>neu</translation>
    </message>
    <message>
        <source>%1 %2 % vs the same time %3 days earlier</source>
        <translation>%1 %2 % ggü. derselben Zeit %3 Tage früher</translation>
    </message>
</context>
<context>
    <name>Pelgast::CErrorInfoMgr</name>
    <message>
        <source>The device address cannot be resolved.</source>
        <translation>Die Adresse des Geräts kann nicht aufgelöst werden.</translation>
    </message>
    <message>
        <source>The device cannot be reached.</source>
        <translation>Das Gerät ist nicht erreichbar.</translation>
    </message>
    <message>
        <source>The device did not answer in time.</source>
        <translation>Das Gerät hat nicht rechtzeitig geantwortet.</translation>
    </message>
    <message>
        <source>The secure connection to the device could not be set up.</source>
        <translation>Die sichere Verbindung zum Gerät konnte nicht aufgebaut werden.</translation>
    </message>
    <message>
        <source>The device&apos;s certificate cannot be trusted.</source>
        <translation>Dem Zertifikat des Geräts kann nicht vertraut werden.</translation>
    </message>
    <message>
        <source>The certificate file for the device cannot be read.</source>
        <translation>Die Zertifikatsdatei des Geräts kann nicht gelesen werden.</translation>
    </message>
    <message>
        <source>The device closed the connection without an answer.</source>
        <translation>Das Gerät hat die Verbindung ohne Antwort geschlossen.</translation>
    </message>
    <message>
        <source>The connection to the device was broken.</source>
        <translation>Die Verbindung zum Gerät wurde unterbrochen.</translation>
    </message>
    <message>
        <source>The device&apos;s answer is too large.</source>
        <translation>Die Antwort des Geräts ist zu groß.</translation>
    </message>
    <message>
        <source>The device cannot be reached (network error %1-%2).</source>
        <translation>Das Gerät ist nicht erreichbar (Netzwerkfehler %1-%2).</translation>
    </message>
    <message>
        <source>The device refused the request as invalid.</source>
        <translation>Das Gerät hat die Anfrage als ungültig abgelehnt.</translation>
    </message>
    <message>
        <source>The user name or password is wrong.</source>
        <translation>Benutzername oder Passwort ist falsch.</translation>
    </message>
    <message>
        <source>The user is not allowed to make this request.</source>
        <translation>Der Benutzer darf diese Anfrage nicht stellen.</translation>
    </message>
    <message>
        <source>The device does not support this request.</source>
        <translation>Das Gerät unterstützt diese Anfrage nicht.</translation>
    </message>
    <message>
        <source>The request is too large for the device.</source>
        <translation>Die Anfrage ist für das Gerät zu groß.</translation>
    </message>
    <message>
        <source>The device reported an internal error.</source>
        <translation>Das Gerät hat einen internen Fehler gemeldet.</translation>
    </message>
    <message>
        <source>The device is busy or unavailable. Try again later.</source>
        <translation>Das Gerät ist ausgelastet oder nicht verfügbar. Versuchen Sie es später erneut.</translation>
    </message>
    <message>
        <source>The device refused the request (HTTP status %2).</source>
        <translation>Das Gerät hat die Anfrage abgelehnt (HTTP-Status %2).</translation>
    </message>
    <message>
        <source>The device is busy. Try again later.</source>
        <translation>Das Gerät ist ausgelastet. Versuchen Sie es später erneut.</translation>
    </message>
    <message>
        <source>The device refused the request: a parameter is not valid.</source>
        <translation>Das Gerät hat die Anfrage abgelehnt: Ein Parameter ist ungültig.</translation>
    </message>
    <message>
        <source>The device could not read the request.</source>
        <translation>Das Gerät konnte die Anfrage nicht lesen.</translation>
    </message>
    <message>
        <source>The device must be restarted first.</source>
        <translation>Das Gerät muss zuerst neu gestartet werden.</translation>
    </message>
    <message>
        <source>The device refused the request (error %1-%2).</source>
        <translation>Das Gerät hat die Anfrage abgelehnt (Fehler %1-%2).</translation>
    </message>
    <message>
        <source>The device is not in the device list.</source>
        <translation>Das Gerät steht nicht in der Geräteliste.</translation>
    </message>
    <message>
        <source>The request is not valid and was not sent.</source>
        <translation>Die Anfrage ist ungültig und wurde nicht gesendet.</translation>
    </message>
    <message>
        <source>The device is offline.</source>
        <translation>Das Gerät ist offline.</translation>
    </message>
    <message>
        <source>The request failed (error %1-%2).</source>
        <translation>Die Anfrage ist fehlgeschlagen (Fehler %1-%2).</translation>
    </message>
    <message>
        <source>The device&apos;s answer cannot be read.</source>
        <translation>Die Antwort des Geräts kann nicht gelesen werden.</translation>
    </message>
    <message>
        <source>The request was cancelled.</source>
        <translation>Die Anfrage wurde abgebrochen.</translation>
    </message>
    <message>
        <source>The device asks for a password, and none has been entered yet.</source>
        <translation>Das Gerät verlangt ein Passwort, und es wurde noch keines eingegeben.</translation>
    </message>
    <message>
        <source>The device refused the password; nothing is sent to it until another password is entered.</source>
        <translation>Das Gerät hat das Passwort abgelehnt; bis ein anderes Passwort eingegeben wird, wird ihm nichts gesendet.</translation>
    </message>
    <message>
        <source>The device shows another certificate than the one trusted for it; nothing was sent.</source>
        <translation>Das Gerät zeigt ein anderes Zertifikat als das, dem für es vertraut wird; es wurde nichts gesendet.</translation>
    </message>
    <message>
        <source>The device asks for an outdated, unsafe form of digest login (without qop=auth); the password was not sent.</source>
        <translation>Das Gerät verlangt eine veraltete, unsichere Form der Digest-Anmeldung (ohne qop=auth); das Passwort wurde nicht gesendet.</translation>
    </message>
    <message>
        <source>The device asks for a digest login algorithm that is not supported (only MD5 and SHA-256 are); the password was not sent.</source>
        <translation>Das Gerät verlangt einen nicht unterstützten Algorithmus für die Digest-Anmeldung (unterstützt sind nur MD5 und SHA-256); das Passwort wurde nicht gesendet.</translation>
    </message>
    <message>
        <source>The device now offers only a weaker login algorithm than before (MD5 after SHA-256); the password was not sent.</source>
        <translation>Das Gerät bietet jetzt nur einen schwächeren Anmeldealgorithmus als zuvor an (MD5 nach SHA-256); das Passwort wurde nicht gesendet.</translation>
    </message>
    <message>
        <source>The device&apos;s login request holds control characters; the password was not sent.</source>
        <translation>Die Anmeldeaufforderung des Geräts enthält Steuerzeichen; das Passwort wurde nicht gesendet.</translation>
    </message>
    <message>
        <source>The device&apos;s user name holds control characters; correct it in the device list.</source>
        <translation>Der Benutzername des Geräts enthält Steuerzeichen; korrigieren Sie ihn in der Geräteliste.</translation>
    </message>
</context>
<context>
    <name>Pelgast::CIDeviceManagerModel</name>
    <message>
        <source>All devices</source>
        <translation>Alle Geräte</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>EventKanbanorGyGqAs</source>
        <translation>Ereignis-Dashboard</translation>
    </message>
    <message>
        <source>Automatic setup did not finish in time.</source>
        <translation>Die automatische Einrichtung wurde nicht rechtzeitig fertig.</translation>
    </message>
    <message>
        <source>Automatic setup needs an AI module, but none is loaded.</source>
        <translation>Die automatische Einrichtung braucht ein KI-Modul, es ist aber keines geladen.</translation>
    </message>
    <message>
        <source>The loaded module has no setup dialog to fill in.</source>
        <translation>Das geladene Modul hat keinen Einstellungsdialog, der sich ausfüllen ließe.</translation>
    </message>
    <message>
        <source>No device can be chosen: add a device with --add-device and make sure it is reachable.</source>
        <translation>Es kann kein Gerät gewählt werden: Fügen Sie mit --add-device ein Gerät hinzu und sorgen Sie dafür, dass es erreichbar ist.</translation>
    </message>
    <message>
        <source>No device is registered yet: add one in the Devices dialog or with eventdash-client --add-device.</source>
        <translation>Noch ist kein Gerät registriert: Fügen Sie eines im Dialog „Geräte“ oder mit eventdash-client --add-device hinzu.</translation>
    </message>
    <message>
        <source>&quot;%1&quot;: %2</source>
        <translation>„%1“: %2</translation>
    </message>
    <message>
        <source>it did not answer in time.</source>
        <translation>es hat nicht rechtzeitig geantwortet.</translation>
    </message>
    <message>
        <source>No device can be chosen. %1</source>
        <translation>Es kann kein Gerät gewählt werden. %1</translation>
    </message>
    <message>
        <source>The settings were not saved. %1</source>
        <translation>Die Einstellungen wurden nicht gespeichert. %1</translation>
    </message>
</context>
<context>
    <name>SetupDlg</name>
    <message>
        <source>Set</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Gerät</translation>
    </message>
    <message>
        <source>EventType</source>
        <translation>Ereignistypen</translation>
    </message>
    <message>
        <source>StatisticalTime</source>
        <translation>Zeitraum</translation>
    </message>
    <message>
        <source>RefreshRate3FBMBB0X</source>
        <translation>Aktualisieren alle</translation>
    </message>
    <message>
        <source>PleaseSelectTheEventType</source>
        <translation>Wählen Sie bis zu 15 Ereignistypen zum Zählen aus.</translation>
    </message>
    <message>
        <source>CrossTheCordonzUkSOYzrSg</source>
        <translation>Linienüberschreitung</translation>
    </message>
    <message>
        <source>IntrusionDetection</source>
        <translation>Eindringen</translation>
    </message>
    <message>
        <source>RegionEntranceDetection</source>
        <translation>Bereichseintritt</translation>
    </message>
    <message>
        <source>RegionExitingDetection</source>
        <translation>Bereichsaustritt</translation>
    </message>
    <message>
        <source>LoiteringDetection</source>
        <translation>Herumlungern</translation>
    </message>
    <message>
        <source>StopTestingMF8GGFLC</source>
        <translation>Falschparken</translation>
    </message>
    <message>
        <source>UnattendedBaggageDetection</source>
        <translation>Unbeaufsichtigtes Gepäck</translation>
    </message>
    <message>
        <source>ObjectRemovalDetection</source>
        <translation>Objektentfernung</translation>
    </message>
    <message>
        <source>AndTesting</source>
        <translation>Aufstehen</translation>
    </message>
    <message>
        <source>KeyPersonGettingUpAlarm</source>
        <translation>Aufstehen einer Zielperson</translation>
    </message>
    <message>
        <source>BrokenLineClimbingAlarm</source>
        <translation>Klettern</translation>
    </message>
    <message>
        <source>LeaveDetection</source>
        <translation>Verlassen des Postens</translation>
    </message>
    <message>
        <source>ToiletTimeoutDetectibQLMdfqE</source>
        <translation>Zu lange Toilettenzeit</translation>
    </message>
    <message>
        <source>SoundIntensityMutationDetection</source>
        <translation>Plötzliche Lautstärkeänderung</translation>
    </message>
    <message>
        <source>NumberOfAbnormallNdBrLJxDA</source>
        <translation>Änderung der Personenzahl</translation>
    </message>
    <message>
        <source>YardTarryAlarm</source>
        <translation>Zu langer Hofaufenthalt</translation>
    </message>
    <message>
        <source>VigorousExerciseTest</source>
        <translation>Heftige Bewegung</translation>
    </message>
    <message>
        <source>PersonnelStandingTesdnCkILYn</source>
        <translation>Stehende Person</translation>
    </message>
    <message>
        <source>SittingStill</source>
        <translation>Regungsloses Sitzen</translation>
    </message>
    <message>
        <source>PlayMobilePhoneELjsJwAM</source>
        <translation>Handynutzung</translation>
    </message>
    <message>
        <source>NonpoliceInvasionxaJBLpwn</source>
        <translation>Eindringen Unbefugter</translation>
    </message>
    <message>
        <source>ThePoliceWereNotPresvcpPvxQs</source>
        <translation>Beamter abwesend</translation>
    </message>
    <message>
        <source>AllOfASuddenFallOnThIpcQjJfE</source>
        <translation>Sturz</translation>
    </message>
    <message>
        <source>ParabolicDetectionCwQRzMmDGw</source>
        <translation>Geworfener Gegenstand</translation>
    </message>
    <message>
        <source>FastMovingDetection</source>
        <translation>Schnelle Bewegung</translation>
    </message>
    <message>
        <source>PeopleGatheringDetection</source>
        <translation>Menschenansammlung</translation>
    </message>
    <message>
        <source>RegionalPeopleCountingAlarm</source>
        <translation>Personenzählung im Bereich</translation>
    </message>
    <message>
        <source>PhysicalConfrontatioEwtlGLsH</source>
        <translation>Körperliche Auseinandersetzung</translation>
    </message>
    <message>
        <source>TheNumberOfStatistics</source>
        <translation>Personenzählstatistik</translation>
    </message>
    <message>
        <source>TimeoutDetectionaOuaHHF</source>
        <translation>Zu langer Aufenthalt</translation>
    </message>
    <message>
        <source>PhysicalConflictindoUPOVRiJK</source>
        <translation>Auseinandersetzung in Innenräumen</translation>
    </message>
    <message>
        <source>CrowdSituationAnalysDePzebn</source>
        <translation>Analyse der Menschenmenge</translation>
    </message>
    <message>
        <source>RpSpJqBszIUcicrQP</source>
        <translation>Uniformerkennung</translation>
    </message>
    <message>
        <source>Tarnel_Client.SingleDetectionXqCDluVzfA.name</source>
        <translation>Allein gelassene Person</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>UndoMerge</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>EventDashboardSettings</source>
        <translation>Einstellungen des Ereignis-Dashboards</translation>
    </message>
</context>
<context>
    <name>TarnelGUIToolkit::CChaseDialog</name>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>TarnelGUIToolkit::CTableWidget</name>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Export CSV…</source>
        <translation>Als CSV exportieren…</translation>
    </message>
</context>
<context>
    <name>Zentora::CMultiBarChartWithZoom</name>
    <message>
        <source>ZentoraShareOfTotal</source>
        <translation>%1 % von %2</translation>
    </message>
</context>
<context>
    <name>Zentora::CXYChartBaseWithZoom</name>
    <message>
        <source>ZentoraChartSummary</source>
        <translation>%1 Kategorien, %2 Reihen</translation>
    </message>
</context>
<context>
    <name>EventDashboard::CEventDashboardMultiBarChart</name>
    <message>
        <source>EventsByTypeChart</source>
        <translation>Ereignisse nach Typ</translation>
    </message>
    <message>
        <source>EventsByTypeChartSummary</source>
        <translation>%1 Typen, am häufigsten %2 mit %3 von %4</translation>
    </message>
    <message>
        <source>EventsByTypeChartEmpty</source>
        <translation>%1 Typen, keine Ereignisse</translation>
    </message>
    <message>
        <source>Events</source>
        <translation>Ereignisse</translation>
    </message>
</context>
<context>
    <name>EventDashboard::CEventDashboardLineChart</name>
    <message>
        <source>EventsPerDayChart</source>
        <translation>Ereignisse pro Tag</translation>
    </message>
    <message>
        <source>EventsPerDayChartSummary</source>
        <translation>%1 Tage, %2 Typen, meiste Ereignisse am %3 mit %4</translation>
    </message>
    <message>
        <source>EventsPerDayChartEmpty</source>
        <translation>%1 Tage, keine Ereignisse</translation>
    </message>
    <message>
        <source>Events per hour</source>
        <translation>Ereignisse pro Stunde</translation>
    </message>
    <message>
        <source>Events per week</source>
        <translation>Ereignisse pro Woche</translation>
    </message>
    <message>
        <source>Events per month</source>
        <translation>Ereignisse pro Monat</translation>
    </message>
    <message>
        <source>%1 hours, no events</source>
        <translation>%1 Stunden, keine Ereignisse</translation>
    </message>
    <message>
        <source>%1 weeks, no events</source>
        <translation>%1 Wochen, keine Ereignisse</translation>
    </message>
    <message>
        <source>%1 months, no events</source>
        <translation>%1 Monate, keine Ereignisse</translation>
    </message>
    <message>
        <source>%1 hours, %2 types, busiest hour %3 with %4</source>
        <translation>%1 Stunden, %2 Typen, meiste Ereignisse %3 mit %4</translation>
    </message>
    <message>
        <source>%1 weeks, %2 types, busiest week %3 with %4</source>
        <translation>%1 Wochen, %2 Typen, meiste Ereignisse %3 mit %4</translation>
    </message>
    <message>
        <source>%1 months, %2 types, busiest month %3 with %4</source>
        <translation>%1 Monate, %2 Typen, meiste Ereignisse %3 mit %4</translation>
    </message>
</context>
<context>
    <name>Pelgast::BAAbilityFilterDeviceManagerModel</name>
    <message>
        <source>%1 (checking…)</source>
        <translation>%1 (wird geprüft…)</translation>
    </message>
    <message>
        <source>%1 (unreachable)</source>
        <translation>%1 (nicht erreichbar)</translation>
    </message>
    <message>
        <source>%1 (wrong password)</source>
        <translation>%1 (falsches Passwort)</translation>
    </message>
    <message>
        <source>%1 (no analysis ability)</source>
        <translation>%1 (keine Analysefunktion)</translation>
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
        <translation>Geben Sie die Adresse des Geräts ein, etwa https://analyser.example oder http://192.0.2.10:8080.</translation>
    </message>
    <message>
        <source>The address must start with http:// or https://.</source>
        <translation>Die Adresse muss mit http:// oder https:// beginnen.</translation>
    </message>
    <message>
        <source>The address has no valid host name after http:// or https://.</source>
        <translation>Die Adresse hat nach http:// oder https:// keinen gültigen Hostnamen.</translation>
    </message>
    <message>
        <source>The address may not contain a user name or password; enter them in their own fields.</source>
        <translation>Die Adresse darf keinen Benutzernamen und kein Passwort enthalten; geben Sie diese in den eigenen Feldern ein.</translation>
    </message>
    <message>
        <source>The port after the host must be a number from 1 to 65535.</source>
        <translation>Der Port nach dem Host muss eine Zahl von 1 bis 65535 sein.</translation>
    </message>
    <message>
        <source>The address must be the device&apos;s base address, without ? or #.</source>
        <translation>Die Adresse muss die Basisadresse des Geräts sein, ohne ? oder #.</translation>
    </message>
    <message>
        <source>The device needs a name.</source>
        <translation>Das Gerät braucht einen Namen.</translation>
    </message>
    <message>
        <source>The device needs a user name.</source>
        <translation>Das Gerät braucht einen Benutzernamen.</translation>
    </message>
    <message>
        <source>The password variable must be a name of letters, digits and &apos;_&apos;.</source>
        <translation>Die Passwortvariable muss ein Name aus Buchstaben, Ziffern und „_“ sein.</translation>
    </message>
    <message>
        <source>The trusted certificate&apos;s fingerprint is not a SHA-256 fingerprint.</source>
        <translation>Der Fingerabdruck des vertrauten Zertifikats ist kein SHA-256-Fingerabdruck.</translation>
    </message>
    <message>
        <source>A device named &quot;%1&quot; is already registered; choose another name.</source>
        <translation>Ein Gerät namens „%1“ ist bereits registriert; wählen Sie einen anderen Namen.</translation>
    </message>
    <message>
        <source>The CA file &quot;%1&quot; cannot be read.</source>
        <translation>Die CA-Datei „%1“ kann nicht gelesen werden.</translation>
    </message>
    <message>
        <source>The user name must not contain control characters (line breaks, tabs).</source>
        <translation>Der Benutzername darf keine Steuerzeichen (Zeilenumbrüche, Tabulatoren) enthalten.</translation>
    </message>
</context>
<context>
    <name>Mirsk</name>
    <message>
        <source>The CA file &quot;%1&quot; cannot be read.</source>
        <translation>Die CA-Datei „%1“ kann nicht gelesen werden.</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; is too large for a CA file.</source>
        <translation>Die Datei „%1“ ist für eine CA-Datei zu groß.</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; holds no certificate in PEM form (-----BEGIN CERTIFICATE-----).</source>
        <translation>Die Datei „%1“ enthält kein Zertifikat im PEM-Format (-----BEGIN CERTIFICATE-----).</translation>
    </message>
</context>
<context>
    <name>Pelgast::DeviceStatus</name>
    <message>
        <source>checking…</source>
        <translation>wird geprüft…</translation>
    </message>
    <message>
        <source>reachable</source>
        <translation>erreichbar</translation>
    </message>
    <message>
        <source>cannot be reached</source>
        <translation>nicht erreichbar</translation>
    </message>
    <message>
        <source>wrong password</source>
        <translation>falsches Passwort</translation>
    </message>
    <message>
        <source>no analysis ability</source>
        <translation>keine Analysefunktion</translation>
    </message>
    <message>
        <source>password needed</source>
        <translation>Passwort erforderlich</translation>
    </message>
    <message>
        <source>certificate not trusted</source>
        <translation>Zertifikat nicht vertraut</translation>
    </message>
    <message>
        <source>certificate changed</source>
        <translation>Zertifikat geändert</translation>
    </message>
    <message>
        <source>unexpected answer</source>
        <translation>unerwartete Antwort</translation>
    </message>
    <message>
        <source>Certificate: %1, issued by %2; SHA-256 fingerprint %3.</source>
        <translation>Zertifikat: %1, ausgestellt von %2; SHA-256-Fingerabdruck %3.</translation>
    </message>
    <message>
        <source>The device is being checked.</source>
        <translation>Das Gerät wird geprüft.</translation>
    </message>
    <message>
        <source>The device answers and offers analysis results.</source>
        <translation>Das Gerät antwortet und bietet Analyseergebnisse.</translation>
    </message>
    <message>
        <source>The device refused the user name or password. It is not sent again until you enter another password.</source>
        <translation>Das Gerät hat Benutzername oder Passwort abgelehnt. Es wird erst wieder gesendet, wenn Sie ein anderes Passwort eingeben.</translation>
    </message>
    <message>
        <source>The device asks for a password, and none has been entered yet.</source>
        <translation>Das Gerät verlangt ein Passwort, und es wurde noch keines eingegeben.</translation>
    </message>
    <message>
        <source>The device answered, but offers no analysis results: %1</source>
        <translation>Das Gerät hat geantwortet, bietet aber keine Analyseergebnisse: %1</translation>
    </message>
    <message>
        <source>The address answers with a redirect (HTTP %1) instead of the device&apos;s answer.</source>
        <translation>Die Adresse antwortet mit einer Weiterleitung (HTTP %1) statt mit der Antwort des Geräts.</translation>
    </message>
    <message>
        <source>The device&apos;s answer is not the one of an analysis device: %1</source>
        <translation>Die Antwort ist nicht die eines Analysegeräts: %1</translation>
    </message>
    <message>
        <source>The device shows another certificate than the one you trusted for it.</source>
        <translation>Das Gerät zeigt ein anderes Zertifikat als das, dem Sie für es vertraut haben.</translation>
    </message>
    <message>
        <source>it is self-signed</source>
        <translation>es ist selbst signiert</translation>
    </message>
    <message>
        <source>its issuer is not a trusted authority</source>
        <translation>sein Aussteller ist keine vertrauenswürdige Stelle</translation>
    </message>
    <message>
        <source>it is issued for another name than %1</source>
        <translation>es ist für einen anderen Namen als %1 ausgestellt</translation>
    </message>
    <message>
        <source>it expired on %1</source>
        <translation>es ist am %1 abgelaufen</translation>
    </message>
    <message>
        <source>it is valid only from %1</source>
        <translation>es ist erst ab %1 gültig</translation>
    </message>
    <message>
        <source>The device&apos;s certificate is not trusted.</source>
        <translation>Dem Zertifikat des Geräts wird nicht vertraut.</translation>
    </message>
    <message>
        <source>The device&apos;s certificate is not trusted: %1.</source>
        <translation>Dem Zertifikat des Geräts wird nicht vertraut: %1.</translation>
    </message>
    <message>
        <source>Check that the device is switched on and that its address and port are right, then try again.</source>
        <translation>Prüfen Sie, ob das Gerät eingeschaltet ist und Adresse und Port stimmen, und versuchen Sie es dann erneut.</translation>
    </message>
    <message>
        <source>Enter the password of the device&apos;s user.</source>
        <translation>Geben Sie das Passwort des Gerätebenutzers ein.</translation>
    </message>
    <message>
        <source>Check that the address is the one of an analysis device (http or https, port).</source>
        <translation>Prüfen Sie, ob die Adresse die eines Analysegeräts ist (http oder https, Port).</translation>
    </message>
    <message>
        <source>If the fingerprint is the one of your device&apos;s certificate, trust this certificate; or choose the CA file of the authority that issued it.</source>
        <translation>Wenn der Fingerabdruck der des Zertifikats Ihres Geräts ist, vertrauen Sie diesem Zertifikat; oder wählen Sie die CA-Datei der Stelle, die es ausgestellt hat.</translation>
    </message>
    <message>
        <source>If the fingerprint is the one of your device&apos;s certificate, trust this certificate; otherwise correct the device&apos;s address.</source>
        <translation>Wenn der Fingerabdruck der des Zertifikats Ihres Geräts ist, vertrauen Sie diesem Zertifikat; andernfalls korrigieren Sie die Adresse des Geräts.</translation>
    </message>
    <message>
        <source>Trust the new certificate only if you know that the device&apos;s certificate was replaced; otherwise another machine may be answering in its place.</source>
        <translation>Vertrauen Sie dem neuen Zertifikat nur, wenn Sie wissen, dass das Zertifikat des Geräts ersetzt wurde; andernfalls antwortet womöglich ein anderer Rechner an seiner Stelle.</translation>
    </message>
</context>
<context>
    <name>EventDashboard::CDashboardModel</name>
    <message>
        <source>vs the same time %1 days earlier</source>
        <translation>ggü. derselben Zeit %1 Tage früher</translation>
    </message>
    <message>
        <source>%1 events from %2 to %3</source>
        <translation>%1 Ereignisse vom %2 bis %3</translation>
    </message>
    <message>
        <source>so far (until %1)</source>
        <translation>bisher (bis %1)</translation>
    </message>
    <message>
        <source>unusually low — the device may have been offline</source>
        <translation>ungewöhnlich niedrig — das Gerät war vielleicht nicht erreichbar</translation>
    </message>
    <message>
        <source>unusually high</source>
        <translation>ungewöhnlich hoch</translation>
    </message>
    <message>
        <source>partial, %1</source>
        <translation>unvollständig, %1</translation>
    </message>
    <message>
        <source>%1 (usual %2–%3)</source>
        <translation>%1 (üblich %2–%3)</translation>
    </message>
    <message>
        <source>partial, from %1</source>
        <translation>unvollständig, ab %1</translation>
    </message>
    <message>
        <source>partial, to %1</source>
        <translation>unvollständig, bis %1</translation>
    </message>
    <message>
        <source>%1 %2–%3: 1 event</source>
        <translation>%1 %2–%3: 1 Ereignis</translation>
    </message>
    <message>
        <source>%1 %2–%3: %4 events</source>
        <translation>%1 %2–%3: %4 Ereignisse</translation>
    </message>
    <message>
        <source>Whether this device counts events by hour is not known yet.</source>
        <translation>Ob dieses Gerät Ereignisse nach Stunden zählt, ist noch nicht bekannt.</translation>
    </message>
    <message>
        <source>This device cannot count events by hour.</source>
        <translation>Dieses Gerät kann Ereignisse nicht nach Stunden zählen.</translation>
    </message>
    <message>
        <source>The counts by hour could not be read; the other figures are current.</source>
        <translation>Die Zahlen nach Stunden konnten nicht gelesen werden; die übrigen Zahlen sind aktuell.</translation>
    </message>
    <message>
        <source>No events in this stretch.</source>
        <translation>Keine Ereignisse in diesem Zeitraum.</translation>
    </message>
</context>
<context>
    <name>Drumvel::CDemoDevice</name>
    <message>
        <source>The demo device did not start within %1 s.</source>
        <translation>Das Demo-Gerät ist nicht innerhalb von %1 s gestartet.</translation>
    </message>
    <message>
        <source>Demo device</source>
        <translation>Demo-Gerät</translation>
    </message>
    <message>
        <source>The device simulator &quot;%1&quot; cannot be started: %2</source>
        <translation>Der Gerätesimulator „%1“ kann nicht gestartet werden: %2</translation>
    </message>
    <message>
        <source>The demo device stopped at once (exit code %1). %2</source>
        <translation>Das Demo-Gerät hat sich sofort beendet (Exit-Code %1). %2</translation>
    </message>
    <message>
        <source>The demo device answered in an unknown way: %1</source>
        <translation>Das Demo-Gerät hat unerwartet geantwortet: %1</translation>
    </message>
    <message>
        <source>The demo device cannot be registered: %1</source>
        <translation>Das Demo-Gerät kann nicht eingetragen werden: %1</translation>
    </message>
</context>
<context>
    <name>EventDashboard::CDeviceHeader</name>
    <message>
        <source>Switch device</source>
        <translation>Gerät wechseln</translation>
    </message>
    <message>
        <source>Shows the dashboard of another registered device.</source>
        <translation>Zeigt das Dashboard eines anderen eingetragenen Geräts.</translation>
    </message>
    <message>
        <source>Device shown: %1</source>
        <translation>Angezeigtes Gerät: %1</translation>
    </message>
</context>
<context>
    <name>EventDashboard::CFirstStartPanel</name>
    <message>
        <source>Add a device</source>
        <translation>Gerät hinzufügen</translation>
    </message>
    <message>
        <source>Try a demo device</source>
        <translation>Demo-Gerät ausprobieren</translation>
    </message>
    <message>
        <source>Starts a simulated analysis device on this computer with a generated month of events, until the client quits.</source>
        <translation>Startet auf diesem Rechner ein simuliertes Analysegerät mit einem erzeugten Monat an Ereignissen, bis der Client beendet wird.</translation>
    </message>
    <message>
        <source>Choose what to show</source>
        <translation>Auswählen, was angezeigt wird</translation>
    </message>
    <message>
        <source>No device yet</source>
        <translation>Noch kein Gerät</translation>
    </message>
    <message>
        <source>Nothing chosen yet</source>
        <translation>Noch nichts ausgewählt</translation>
    </message>
    <message>
        <source>Add the analysis device whose events you want to see, or try the dashboard with a simulated device first.</source>
        <translation>Fügen Sie das Analysegerät hinzu, dessen Ereignisse Sie sehen möchten, oder probieren Sie das Dashboard zuerst mit einem simulierten Gerät aus.</translation>
    </message>
    <message>
        <source>Add the analysis device whose events you want to see.</source>
        <translation>Fügen Sie das Analysegerät hinzu, dessen Ereignisse Sie sehen möchten.</translation>
    </message>
    <message>
        <source>Choose the device, its event types and the period to show.</source>
        <translation>Wählen Sie das Gerät, seine Ereignistypen und den Zeitraum.</translation>
    </message>
    <message>
        <source>Starting the demo device…</source>
        <translation>Demo-Gerät wird gestartet…</translation>
    </message>
    <message>
        <source>Generating a month of events; this takes a few seconds.</source>
        <translation>Ein Monat an Ereignissen wird erzeugt; das dauert einige Sekunden.</translation>
    </message>
</context>
<context>
    <name>Pelgast::CCertificateDialog</name>
    <message>
        <source>CA file of the device&apos;s certificate</source>
        <translation>CA-Datei für das Zertifikat des Geräts</translation>
    </message>
    <message>
        <source>Certificate of &quot;%1&quot; not trusted</source>
        <translation>Zertifikat von „%1“ nicht vertrauenswürdig</translation>
    </message>
    <message>
        <source>Certificates (*.pem *.crt *.cer);;All files (*)</source>
        <translation>Zertifikate (*.pem *.crt *.cer);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Issued by</source>
        <translation>Ausgestellt von</translation>
    </message>
    <message>
        <source>Issued to</source>
        <translation>Ausgestellt für</translation>
    </message>
    <message>
        <source>It cannot be checked.</source>
        <translation>Es kann nicht geprüft werden.</translation>
    </message>
    <message>
        <source>It cannot be checked: %1</source>
        <translation>Es kann nicht geprüft werden: %1</translation>
    </message>
    <message>
        <source>It expired on %1.</source>
        <translation>Es ist am %1 abgelaufen.</translation>
    </message>
    <message>
        <source>It is not the certificate you trusted for this device before. The device may have been given a new certificate — or another computer is answering in its place.</source>
        <translation>Es ist nicht das Zertifikat, dem Sie für dieses Gerät vertraut haben. Das Gerät hat vielleicht ein neues Zertifikat erhalten – oder ein anderer Rechner antwortet an seiner Stelle.</translation>
    </message>
    <message>
        <source>It is self-signed: no certificate authority vouches for it.</source>
        <translation>Es ist selbstsigniert: Keine Zertifizierungsstelle bürgt dafür.</translation>
    </message>
    <message>
        <source>It is valid only from %1.</source>
        <translation>Es ist erst ab %1 gültig.</translation>
    </message>
    <message>
        <source>It was issued for another name than &quot;%1&quot;.</source>
        <translation>Es wurde für einen anderen Namen als „%1“ ausgestellt.</translation>
    </message>
    <message>
        <source>Its issuer is not a certificate authority this computer trusts.</source>
        <translation>Sein Aussteller ist keine Zertifizierungsstelle, der dieser Rechner vertraut.</translation>
    </message>
    <message>
        <source>SHA-256 fingerprint</source>
        <translation>SHA-256-Fingerabdruck</translation>
    </message>
    <message>
        <source>The device &quot;%1&quot; presented a certificate that this computer does not trust:</source>
        <translation>Das Gerät „%1“ hat ein Zertifikat vorgelegt, dem dieser Rechner nicht vertraut:</translation>
    </message>
    <message>
        <source>Trust this certificate</source>
        <translation>Diesem Zertifikat vertrauen</translation>
    </message>
    <message>
        <source>Trust this certificate only when its fingerprint is the one the device shows in its own settings, or the one its administrator gave you. With a CA file, every certificate that authority issued for the device is trusted.</source>
        <translation>Vertrauen Sie diesem Zertifikat nur, wenn sein Fingerabdruck der ist, den das Gerät in seinen eigenen Einstellungen zeigt oder den Ihnen sein Administrator genannt hat. Mit einer CA-Datei wird jedem Zertifikat vertraut, das diese Stelle für das Gerät ausgestellt hat.</translation>
    </message>
    <message>
        <source>Use a CA file…</source>
        <translation>CA-Datei verwenden…</translation>
    </message>
    <message>
        <source>Valid</source>
        <translation>Gültig</translation>
    </message>
    <message>
        <source>from %1 to %2</source>
        <translation>von %1 bis %2</translation>
    </message>
</context>
<context>
    <name>Pelgast::CDeviceEditDialog</name>
    <message>
        <source>Add a device</source>
        <translation>Gerät hinzufügen</translation>
    </message>
    <message>
        <source>Address (URL)</source>
        <translation>Adresse (URL)</translation>
    </message>
    <message>
        <source>Asking the device…</source>
        <translation>Das Gerät wird gefragt…</translation>
    </message>
    <message>
        <source>Edit device &quot;%1&quot;</source>
        <translation>Gerät „%1“ bearbeiten</translation>
    </message>
    <message>
        <source>Enter the user name the device knows.</source>
        <translation>Geben Sie den Benutzernamen ein, den das Gerät kennt.</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>Remember the password in the desktop&apos;s keyring</source>
        <translation>Passwort im Schlüsselbund des Desktops merken</translation>
    </message>
    <message>
        <source>Test connection</source>
        <translation>Verbindung testen</translation>
    </message>
    <message>
        <source>The device answered and can be used.</source>
        <translation>Das Gerät hat geantwortet und kann verwendet werden.</translation>
    </message>
    <message>
        <source>The device refused this password; type another one.</source>
        <translation>Das Gerät hat dieses Passwort abgelehnt; geben Sie ein anderes ein.</translation>
    </message>
    <message>
        <source>Trust certificate…</source>
        <translation>Zertifikat vertrauen…</translation>
    </message>
    <message>
        <source>User</source>
        <translation>Benutzer</translation>
    </message>
    <message>
        <source>asked for at first use when left empty</source>
        <translation>leer: wird bei der ersten Verwendung erfragt</translation>
    </message>
    <message>
        <source>unchanged when left empty</source>
        <translation>leer: bleibt unverändert</translation>
    </message>
</context>
<context>
    <name>Pelgast::CDevicesDialog</name>
    <message>
        <source>Address</source>
        <translation>Adresse</translation>
    </message>
    <message>
        <source>Add…</source>
        <translation>Hinzufügen…</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Gerät</translation>
    </message>
    <message>
        <source>Devices</source>
        <translation>Geräte</translation>
    </message>
    <message>
        <source>Edit…</source>
        <translation>Bearbeiten…</translation>
    </message>
    <message>
        <source>No device is registered yet. Add the analysis device whose events you want to see.</source>
        <translation>Noch ist kein Gerät eingetragen. Fügen Sie das Analysegerät hinzu, dessen Ereignisse Sie sehen möchten.</translation>
    </message>
    <message>
        <source>Registered devices</source>
        <translation>Eingetragene Geräte</translation>
    </message>
    <message>
        <source>Remove device</source>
        <translation>Gerät entfernen</translation>
    </message>
    <message>
        <source>Remove the device &quot;%1&quot;?

Its dashboard settings and stored figures are removed with it; the device itself is not changed.</source>
        <translation>Das Gerät „%1“ entfernen?

Seine Dashboard-Einstellungen und gespeicherten Zahlen werden mit entfernt; am Gerät selbst ändert sich nichts.</translation>
    </message>
    <message>
        <source>Remove…</source>
        <translation>Entfernen…</translation>
    </message>
    <message>
        <source>State</source>
        <translation>Zustand</translation>
    </message>
    <message>
        <source>The device &quot;%1&quot; stays: %2</source>
        <translation>Das Gerät „%1“ bleibt: %2</translation>
    </message>
    <message>
        <source>User</source>
        <translation>Benutzer</translation>
    </message>
    <message>
        <source>changed since it was trusted</source>
        <translation>seit dem Vertrauen geändert</translation>
    </message>
    <message>
        <source>checking…</source>
        <translation>wird geprüft…</translation>
    </message>
    <message>
        <source>expired</source>
        <translation>abgelaufen</translation>
    </message>
    <message>
        <source>issued for another name</source>
        <translation>für einen anderen Namen ausgestellt</translation>
    </message>
    <message>
        <source>not yet valid</source>
        <translation>noch nicht gültig</translation>
    </message>
    <message>
        <source>reachable; it can be used.</source>
        <translation>erreichbar; es kann verwendet werden.</translation>
    </message>
    <message>
        <source>self-signed</source>
        <translation>selbstsigniert</translation>
    </message>
    <message>
        <source>unknown issuer</source>
        <translation>unbekannter Aussteller</translation>
    </message>
</context>
<context>
    <name>Pelgast::CPasswordDialog</name>
    <message>
        <source>Kept by the desktop&apos;s keyring, so it is not asked for after a restart. Without it the password is kept in memory until the client quits.</source>
        <translation>Vom Schlüsselbund des Desktops aufbewahrt, damit es nach einem Neustart nicht erfragt wird. Ohne ihn bleibt das Passwort im Speicher, bis der Client beendet wird.</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>Password of user &quot;%2&quot; on the device &quot;%1&quot; (%3):</source>
        <translation>Passwort des Benutzers „%2“ auf dem Gerät „%1“ (%3):</translation>
    </message>
    <message>
        <source>Password — %1</source>
        <translation>Passwort — %1</translation>
    </message>
    <message>
        <source>Remember the password in the desktop&apos;s keyring</source>
        <translation>Passwort im Schlüsselbund des Desktops merken</translation>
    </message>
    <message>
        <source>The device &quot;%1&quot; refused the last password. Password of user &quot;%2&quot; on %3:</source>
        <translation>Das Gerät „%1“ hat das letzte Passwort abgelehnt. Passwort des Benutzers „%2“ auf %3:</translation>
    </message>
</context>
<context>
    <name>Pelgast::DeviceFixes</name>
    <message>
        <source>Certificate not trusted</source>
        <translation>Zertifikat nicht vertrauenswürdig</translation>
    </message>
    <message>
        <source>Enter password…</source>
        <translation>Passwort eingeben…</translation>
    </message>
    <message>
        <source>Trust certificate…</source>
        <translation>Zertifikat vertrauen…</translation>
    </message>
    <message>
        <source>Use a CA file…</source>
        <translation>CA-Datei verwenden…</translation>
    </message>
    <message>
        <source>Edit device…</source>
        <translation>Gerät bearbeiten…</translation>
    </message>
    <message>
        <source>Check again</source>
        <translation>Erneut prüfen</translation>
    </message>
</context>
<context>
    <name>EventDashboard::CEventDashboardLegend</name>
    <message>
        <source>LegendEntryKeys</source>
        <translation>Leertaste blendet die Linie aus oder ein; Eingabe zeigt sie allein.</translation>
    </message>
</context>
<context>
    <name>TarnelGUIToolkit::CItemViewCopy</name>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Export CSV…</source>
        <translation>Als CSV exportieren…</translation>
    </message>
</context>
<context>
    <name>EventDashClient::ClientSettingsDialog</name>
    <message>
        <source>Client settings</source>
        <translation>Client-Einstellungen</translation>
    </message>
    <message>
        <source>As the system</source>
        <translation>Wie das System</translation>
    </message>
    <message>
        <source>Language:</source>
        <translation>Sprache:</translation>
    </message>
    <message>
        <source>The language changes at the next start.</source>
        <translation>Die Sprache wechselt beim nächsten Start.</translation>
    </message>
    <message>
        <source>Devices…</source>
        <translation>Geräte…</translation>
    </message>
    <message>
        <source>Adds, edits and removes the devices the client knows.</source>
        <translation>Fügt die Geräte des Clients hinzu, bearbeitet und entfernt sie.</translation>
    </message>
    <message>
        <source>Devices:</source>
        <translation>Geräte:</translation>
    </message>
    <message>
        <source>The settings cannot be written to &quot;%1&quot;.</source>
        <translation>Die Einstellungen können nicht in „%1“ geschrieben werden.</translation>
    </message>
</context>
<context>
    <name>EventDashboard::CPeriodPicker</name>
    <message>
        <source>Period</source>
        <translation>Zeitraum</translation>
    </message>
    <message>
        <source>The period the figures cover</source>
        <translation>Der Zeitraum, den die Zahlen abdecken</translation>
    </message>
    <message>
        <source>First day</source>
        <translation>Erster Tag</translation>
    </message>
    <message>
        <source>Last day</source>
        <translation>Letzter Tag</translation>
    </message>
    <message>
        <source>Counted</source>
        <translation>Zählung</translation>
    </message>
    <message>
        <source>What one point of the line chart counts</source>
        <translation>Was ein Punkt des Liniendiagramms zählt</translation>
    </message>
    <message>
        <source>%1 (automatic)</source>
        <translation>%1 (autom.)</translation>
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
        <translation>Trends vergleichen mit derselben Zeit %1 Tage früher.</translation>
    </message>
    <message>
        <source>All %1 devices answered.</source>
        <translation>Alle %1 Geräte haben geantwortet.</translation>
    </message>
    <message>
        <source>%1 of %2 devices did not answer this round.</source>
        <translation>%1 von %2 Geräten haben in dieser Runde nicht geantwortet.</translation>
    </message>
    <message>
        <source>Wrong password</source>
        <translation>Falsches Passwort</translation>
    </message>
    <message>
        <source>No password</source>
        <translation>Kein Passwort</translation>
    </message>
    <message>
        <source>Certificate not trusted</source>
        <translation>Zertifikat nicht vertraut</translation>
    </message>
    <message>
        <source>Cannot be reached</source>
        <translation>Nicht erreichbar</translation>
    </message>
    <message>
        <source>Device error</source>
        <translation>Gerätefehler</translation>
    </message>
    <message>
        <source>Waiting for an answer</source>
        <translation>Wartet auf Antwort</translation>
    </message>
    <message>
        <source>Stale</source>
        <translation>Veraltet</translation>
    </message>
    <message>
        <source>Current</source>
        <translation>Aktuell</translation>
    </message>
    <message>
        <source>%1; figures of %2</source>
        <translation>%1; Zahlen vom %2</translation>
    </message>
    <message>
        <source>No password is known for this device: give it in the window, or register the device with --password-env.</source>
        <translation>Für dieses Gerät ist kein Passwort bekannt: Geben Sie es im Fenster ein, oder registrieren Sie das Gerät mit --password-env.</translation>
    </message>
    <message>
        <source>The device has not answered yet.</source>
        <translation>Das Gerät hat noch nicht geantwortet.</translation>
    </message>
    <message>
        <source>The last round of this device has not ended; its figures are of the one before.</source>
        <translation>Die letzte Runde dieses Geräts ist nicht beendet; seine Zahlen stammen aus der vorigen.</translation>
    </message>
    <message>
        <source>From</source>
        <translation>Von</translation>
    </message>
    <message>
        <source>To</source>
        <translation>Bis</translation>
    </message>
    <message>
        <source>Total</source>
        <translation>Gesamt</translation>
    </message>
    <message>
        <source>Today</source>
        <translation>Heute</translation>
    </message>
    <message>
        <source>Not current</source>
        <translation>Nicht aktuell</translation>
    </message>
    <message>
        <source>Devices</source>
        <translation>Geräte</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Gerät</translation>
    </message>
    <message>
        <source>State</source>
        <translation>Zustand</translation>
    </message>
    <message>
        <source>Events</source>
        <translation>Ereignisse</translation>
    </message>
    <message>
        <source>Previous period</source>
        <translation>Vorperiode</translation>
    </message>
    <message>
        <source>Trend</source>
        <translation>Trend</translation>
    </message>
    <message>
        <source>Most frequent type</source>
        <translation>Häufigster Typ</translation>
    </message>
    <message>
        <source>Fetched</source>
        <translation>Abgerufen</translation>
    </message>
    <message>
        <source>Reason</source>
        <translation>Grund</translation>
    </message>
    <message>
        <source>Site total</source>
        <translation>Standort gesamt</translation>
    </message>
    <message>
        <source>Event Dashboard site overview</source>
        <translation>Ereignis-Dashboard – Standortübersicht</translation>
    </message>
    <message>
        <source>Period: %1</source>
        <translation>Zeitraum: %1</translation>
    </message>
    <message>
        <source>Newest figures: %1</source>
        <translation>Neueste Zahlen: %1</translation>
    </message>
    <message>
        <source>Site total: %1 (%2), today %3</source>
        <translation>Standort gesamt: %1 (%2), heute %3</translation>
    </message>
    <message>
        <source>Devices that did not answer</source>
        <translation>Geräte ohne Antwort</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>By day</source>
        <translation>Nach Tag</translation>
    </message>
    <message>
        <source>The picture of the overview cannot be made.</source>
        <translation>Das Bild der Übersicht kann nicht erstellt werden.</translation>
    </message>
</context>
<context>
    <name>Zentora::CHeatMapChart</name>
    <message>
        <source>No values</source>
        <translation>Keine Werte</translation>
    </message>
    <message>
        <source>%1 rows of %2 cells, from %3 to %4</source>
        <translation>%1 Zeilen mit je %2 Zellen, von %3 bis %4</translation>
    </message>
</context>
</TS>
