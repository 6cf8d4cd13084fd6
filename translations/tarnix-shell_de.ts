<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>AboutTab</name>
    <message>
        <source>Software</source>
        <translation>Software</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Something wrong?</source>
        <translation>Stimmt etwas nicht?</translation>
    </message>
    <message>
        <source>Send bug report…</source>
        <translation>Fehlerbericht senden…</translation>
    </message>
    <message>
        <source>Sends crash + health telemetry only — no prompts, no API key, no signing key.</source>
        <translation>Sendet nur Absturz- und Zustandsdaten — keine Prompts, keinen API-Schlüssel, keinen Signaturschlüssel.</translation>
    </message>
    <message>
        <source>Uninstall Tarnix…</source>
        <translation>Tarnix deinstallieren…</translation>
    </message>
</context>
<context>
    <name>AgentCommand</name>
    <message>
        <source>the application quit</source>
        <translation>die Anwendung wurde beendet</translation>
    </message>
</context>
<context>
    <name>AgentLogView</name>
    <message>
        <source>%1 of %2</source>
        <translation>%1 von %2</translation>
    </message>
    <message>
        <source>Agent log</source>
        <translation>Agent-Protokoll</translation>
    </message>
    <message>
        <source>The agent has written nothing to its log yet.</source>
        <translation>Der Agent hat noch nichts in sein Protokoll geschrieben.</translation>
    </message>
    <message>
        <source>No line matches “%1”.</source>
        <translation>Keine Zeile passt zu „%1“.</translation>
    </message>
    <message numerus="yes">
        <source>%n line(s)</source>
        <translation>
            <numerusform>%n Zeile</numerusform>
            <numerusform>%n Zeilen</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>AgentLogWindow</name>
    <message>
        <source>Search</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Aktualisieren</translation>
    </message>
</context>
<context>
    <name>Alert</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>AppState</name>
    <message numerus="yes">
        <source>%1 credit(s)</source>
        <translation>
            <numerusform>%1 Credit</numerusform>
            <numerusform>%1 Credits</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>AppendFile</name>
    <message>
        <source>not a regular file</source>
        <translation>keine reguläre Datei</translation>
    </message>
    <message>
        <source>%1, and the part written stays: %2</source>
        <translation>%1, und der geschriebene Teil bleibt bestehen: %2</translation>
    </message>
</context>
<context>
    <name>AtomicFile</name>
    <message>
        <source>its folder is writable by anyone and not sticky</source>
        <translation>ihr Ordner ist für alle beschreibbar und nicht „sticky“</translation>
    </message>
    <message>
        <source>it belongs to user %1 and its folder is sticky and not ours</source>
        <translation>sie gehört Benutzer %1, und ihr Ordner ist „sticky“ und gehört nicht uns</translation>
    </message>
    <message>
        <source>cannot create a file beside it</source>
        <translation>daneben kann keine Datei angelegt werden</translation>
    </message>
    <message>
        <source>cannot keep its permissions</source>
        <translation>ihre Zugriffsrechte können nicht erhalten werden</translation>
    </message>
    <message>
        <source>cannot be written whole</source>
        <translation>sie kann nicht vollständig geschrieben werden</translation>
    </message>
    <message>
        <source>cannot reach the disk</source>
        <translation>sie kann nicht auf den Datenträger geschrieben werden</translation>
    </message>
    <message>
        <source>cannot be closed</source>
        <translation>sie kann nicht geschlossen werden</translation>
    </message>
    <message>
        <source>cannot take its name</source>
        <translation>sie kann ihren Namen nicht übernehmen</translation>
    </message>
    <message>
        <source>it is a link that names no file</source>
        <translation>sie ist eine Verknüpfung, die auf keine Datei zeigt</translation>
    </message>
    <message>
        <source>it names a folder</source>
        <translation>sie bezeichnet einen Ordner</translation>
    </message>
    <message>
        <source>its folder cannot be opened</source>
        <translation>ihr Ordner kann nicht geöffnet werden</translation>
    </message>
    <message>
        <source>its folder cannot be read</source>
        <translation>ihr Ordner kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>it cannot be read</source>
        <translation>sie kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>it is a link</source>
        <translation>sie ist eine Verknüpfung</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>keine reguläre Datei</translation>
    </message>
</context>
<context>
    <name>BugReport</name>
    <message>
        <source>The Tarnix agent binary wasn&apos;t found. Try reinstalling.</source>
        <translation>Das Programm des Tarnix-Agenten wurde nicht gefunden. Installieren Sie Tarnix neu.</translation>
    </message>
    <message>
        <source>The Tarnix agent couldn&apos;t be started (%1). Try reinstalling.</source>
        <translation>Der Tarnix-Agent konnte nicht gestartet werden (%1). Installieren Sie Tarnix neu.</translation>
    </message>
    <message>
        <source>A diagnostic is already running. Try again when it has finished.</source>
        <translation>Es läuft bereits eine Diagnose. Versuchen Sie es erneut, wenn sie abgeschlossen ist.</translation>
    </message>
    <message>
        <source>The agent&apos;s diagnostic gave no answer within %1 s and was stopped.</source>
        <translation>Die Diagnose des Agenten hat innerhalb von %1 s nicht geantwortet und wurde beendet.</translation>
    </message>
    <message>
        <source>The agent&apos;s diagnostic failed with exit status %1.</source>
        <translation>Die Diagnose des Agenten ist mit Exit-Status %1 fehlgeschlagen.</translation>
    </message>
    <message>
        <source>The agent&apos;s diagnostic stopped abnormally (crashed or was killed).</source>
        <translation>Die Diagnose des Agenten wurde unerwartet beendet (abgestürzt oder abgebrochen).</translation>
    </message>
    <message>
        <source>The agent&apos;s diagnostic finished without naming a bundle.</source>
        <translation>Die Diagnose des Agenten wurde beendet, ohne ein Diagnosepaket zu nennen.</translation>
    </message>
    <message>
        <source>The agent&apos;s diagnostic printed something that is not a file path.</source>
        <translation>Die Diagnose des Agenten hat etwas ausgegeben, das kein Dateipfad ist.</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>tarnix-shell: the running Tarnix Shell did not carry out the command</source>
        <translation>tarnix-shell: die laufende Tarnix Shell hat den Befehl nicht ausgeführt</translation>
    </message>
</context>
<context>
    <name>ControlCommand</name>
    <message>
        <source>unknown option %1 for %2</source>
        <translation>unbekannte Option %1 für %2</translation>
    </message>
    <message>
        <source>usage: tarnix-shell %1</source>
        <translation>Aufruf: tarnix-shell %1</translation>
    </message>
    <message>
        <source>no command given</source>
        <translation>kein Befehl angegeben</translation>
    </message>
    <message>
        <source>usage: tarnix-shell models list|add ID|remove ID|hours ID FROM TO</source>
        <translation>Aufruf: tarnix-shell models list|add ID|remove ID|hours ID VON BIS</translation>
    </message>
    <message>
        <source>unknown command %1</source>
        <translation>unbekannter Befehl %1</translation>
    </message>
</context>
<context>
    <name>ControlService</name>
    <message>
        <source>tarnix: commands: status, pause, resume, restart, models list, models add ID, models remove ID, models hours ID FROM TO|always, get KEY, set KEY VALUE, sign-in, sign-out, profile, update [--check], bug-report, uninstall</source>
        <translation>tarnix: Befehle: status, pause, resume, restart, models list, models add ID, models remove ID, models hours ID VON BIS|always, get SCHLÜSSEL, set SCHLÜSSEL WERT, sign-in, sign-out, profile, update [--check], bug-report, uninstall</translation>
    </message>
</context>
<context>
    <name>ControlSurface</name>
    <message>
        <source>Not signed in: run “tarnix-shell sign-in” first</source>
        <translation>Nicht angemeldet: Führen Sie zuerst „tarnix-shell sign-in“ aus</translation>
    </message>
    <message>
        <source>Tarnix Shell is not running here, and the agent runs as its child: start Tarnix Shell first</source>
        <translation>Tarnix Shell läuft hier nicht, und der Agent läuft als ihr Kindprozess: Starten Sie zuerst Tarnix Shell</translation>
    </message>
    <message>
        <source>unknown setting %1; one of: %2</source>
        <translation>unbekannte Einstellung %1; möglich sind: %2</translation>
    </message>
    <message>
        <source>uninstall removes Tarnix from this machine: confirm with “tarnix-shell uninstall --yes”</source>
        <translation>uninstall entfernt Tarnix von diesem Rechner: Bestätigen Sie mit „tarnix-shell uninstall --yes“</translation>
    </message>
    <message>
        <source>Tarnix was removed</source>
        <translation>Tarnix wurde entfernt</translation>
    </message>
    <message>
        <source>a model needs its NSID</source>
        <translation>ein Modell braucht seine NSID</translation>
    </message>
    <message>
        <source>hours are FROM and TO, two different whole hours from 0 to 23, or “always”</source>
        <translation>Die Zeiten sind VON und BIS, zwei verschiedene volle Stunden von 0 bis 23, oder „always“</translation>
    </message>
    <message>
        <source>%1: always on while the agent serves</source>
        <translation>%1: immer aktiv, solange der Agent bereitstellt</translation>
    </message>
    <message>
        <source>%1: from %2 to %3</source>
        <translation>%1: von %2 bis %3</translation>
    </message>
    <message>
        <source>Signed in as %1</source>
        <translation>Angemeldet als %1</translation>
    </message>
    <message>
        <source>Open %1 to approve this machine</source>
        <translation>Öffnen Sie %1, um diesen Rechner zu bestätigen</translation>
    </message>
    <message>
        <source>Open %1 and enter the code %2</source>
        <translation>Öffnen Sie %1 und geben Sie den Code %2 ein</translation>
    </message>
    <message>
        <source>Sign-in failed: %1</source>
        <translation>Anmeldung fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>Couldn’t check for updates</source>
        <translation>Suche nach Aktualisierungen fehlgeschlagen</translation>
    </message>
    <message>
        <source>Tarnix is up to date</source>
        <translation>Tarnix ist auf dem neuesten Stand</translation>
    </message>
    <message>
        <source>Update to %1 is available</source>
        <translation>Aktualisierung auf %1 ist verfügbar</translation>
    </message>
    <message>
        <source>Updating to %1…</source>
        <translation>Aktualisierung auf %1…</translation>
    </message>
</context>
<context>
    <name>DesktopNotices</name>
    <message>
        <source>The Tarnix agent keeps crashing</source>
        <translation>Der Tarnix-Agent stürzt immer wieder ab</translation>
    </message>
    <message numerus="yes">
        <source>It stopped %n times in a row; Tarnix keeps restarting it.</source>
        <translation>
            <numerusform>Er ist %n-mal hintereinander ausgefallen; Tarnix startet ihn weiter neu.</numerusform>
            <numerusform>Er ist %n-mal hintereinander ausgefallen; Tarnix startet ihn weiter neu.</numerusform>
        </translation>
    </message>
    <message>
        <source>
Last message: %1</source>
        <translation>
Letzte Meldung: %1</translation>
    </message>
    <message>
        <source>Not receiving jobs</source>
        <translation>Keine Aufträge mehr</translation>
    </message>
    <message>
        <source>The network stopped sending jobs to this computer. Open Tarnix → Status for the reason.</source>
        <translation>Das Netzwerk sendet diesem Computer keine Aufträge mehr. Den Grund finden Sie unter Tarnix → Status.</translation>
    </message>
    <message>
        <source>Tarnix %1 is available</source>
        <translation>Tarnix %1 ist verfügbar</translation>
    </message>
    <message>
        <source>Choose “Update to %1…” in the Tarnix menu.</source>
        <translation>Wählen Sie „Auf %1 aktualisieren…“ im Tarnix-Menü.</translation>
    </message>
    <message>
        <source>Tarnix %1 is required</source>
        <translation>Tarnix %1 ist erforderlich</translation>
    </message>
    <message>
        <source>Tarnix is installing it now.</source>
        <translation>Tarnix installiert die Version jetzt.</translation>
    </message>
    <message>
        <source>Tarnix couldn’t update</source>
        <translation>Tarnix konnte nicht aktualisiert werden</translation>
    </message>
    <message>
        <source>Couldn’t uninstall Tarnix</source>
        <translation>Tarnix konnte nicht deinstalliert werden</translation>
    </message>
    <message>
        <source>Signed in to Tarnix</source>
        <translation>Bei Tarnix angemeldet</translation>
    </message>
    <message>
        <source>This computer is linked to your account.</source>
        <translation>Dieser Computer ist mit Ihrem Konto verknüpft.</translation>
    </message>
</context>
<context>
    <name>DesktopNotifier</name>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
</context>
<context>
    <name>EarningsPlot</name>
    <message>
        <source>MMM d</source>
        <comment>the date format of the day ticks, as QDate::toString reads it</comment>
        <translation>d. MMM</translation>
    </message>
    <message>
        <source>Earnings (24h), last 30 days</source>
        <translation>Einnahmen (24 h), letzte 30 Tage</translation>
    </message>
    <message>
        <source>No earnings recorded yet — the history fills in while Tarnix runs.</source>
        <translation>Noch keine Einnahmen erfasst — der Verlauf füllt sich, während Tarnix läuft.</translation>
    </message>
</context>
<context>
    <name>FailureReason</name>
    <message>
        <source>The console can&apos;t be reached — check this computer&apos;s connection, then try again.</source>
        <translation>Die Konsole ist nicht erreichbar — prüfen Sie die Verbindung dieses Computers und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>The console refused.</source>
        <translation>Die Konsole hat abgelehnt.</translation>
    </message>
    <message>
        <source>The console refused: %1</source>
        <translation>Die Konsole hat abgelehnt: %1</translation>
    </message>
    <message>
        <source>The agent failed (exit %1).</source>
        <translation>Der Agent ist fehlgeschlagen (Exit-Status %1).</translation>
    </message>
    <message>
        <source>The agent reported an error: %1</source>
        <translation>Der Agent hat einen Fehler gemeldet: %1</translation>
    </message>
    <message>
        <source>offline</source>
        <translation>offline</translation>
    </message>
    <message>
        <source>the console refused</source>
        <translation>die Konsole hat abgelehnt</translation>
    </message>
    <message>
        <source>agent error</source>
        <translation>Agent-Fehler</translation>
    </message>
</context>
<context>
    <name>FlowChips</name>
    <message>
        <source>Remove %1</source>
        <translation>%1 entfernen</translation>
    </message>
</context>
<context>
    <name>HttpClient</name>
    <message>
        <source>redirect to %1 refused</source>
        <translation>Weiterleitung zu %1 abgelehnt</translation>
    </message>
    <message>
        <source>no complete answer within %1 s</source>
        <translation>keine vollständige Antwort innerhalb von %1 s</translation>
    </message>
    <message>
        <source>the answer broke off before its end (%1)</source>
        <translation>die Antwort brach vor ihrem Ende ab (%1)</translation>
    </message>
    <message>
        <source>slower than %1 bytes a second over %2 s</source>
        <translation>langsamer als %1 Bytes pro Sekunde über %2 s</translation>
    </message>
    <message>
        <source>the answer ended after %1 of its %2 bytes</source>
        <translation>die Antwort endete nach %1 von %2 Bytes</translation>
    </message>
    <message>
        <source>the answer gave no length, so a cut-off body could not be told from a whole one</source>
        <translation>die Antwort nannte keine Länge, daher ließ sich ein abgeschnittener Inhalt nicht von einem vollständigen unterscheiden</translation>
    </message>
    <message>
        <source>a header value holds a control character</source>
        <translation>ein Header-Wert enthält ein Steuerzeichen</translation>
    </message>
</context>
<context>
    <name>LaunchOptions</name>
    <message>
        <source>Supervises the Tarnix provider agent from the system tray, from its window
where there is no tray, or from the terminal where there is no display.</source>
        <translation>Beaufsichtigt den Tarnix-Anbieteragenten aus dem Infobereich, aus seinem
Fenster, wo es keinen Infobereich gibt, oder aus dem Terminal, wo es keine
Anzeige gibt.</translation>
    </message>
    <message>
        <source>Show this help and exit.</source>
        <translation>Diese Hilfe anzeigen und beenden.</translation>
    </message>
    <message>
        <source>Show the version and exit.</source>
        <translation>Die Version anzeigen und beenden.</translation>
    </message>
    <message>
        <source>Open the settings window (of the copy already running, if any).</source>
        <translation>Das Einstellungsfenster öffnen (das der bereits laufenden Instanz, falls es eine gibt).</translation>
    </message>
    <message>
        <source>Beside a tray icon, also print the menu here and take typed choices.</source>
        <translation>Neben dem Symbol im Infobereich das Menü auch hier ausgeben und eingetippte Auswahlen annehmen.</translation>
    </message>
    <message>
        <source>Print the status and exit: 0 serving, 1 not serving, 2 error.</source>
        <translation>Den Status ausgeben und beenden: 0 Bereitstellung, 1 keine Bereitstellung, 2 Fehler.</translation>
    </message>
    <message>
        <source>With --status, print one JSON object.</source>
        <translation>Zusammen mit --status: als ein einziges JSON-Objekt ausgeben.</translation>
    </message>
    <message>
        <source>A command, carried out by the running copy or else by this one (see tarnix-shell(1)).</source>
        <translation>Ein Befehl, ausgeführt von der laufenden Instanz oder sonst von dieser (siehe tarnix-shell(1)).</translation>
    </message>
    <message>
        <source>tarnix-shell: %1 Try &apos;tarnix-shell --help&apos;.</source>
        <translation>tarnix-shell: %1 Siehe „tarnix-shell --help“.</translation>
    </message>
    <message>
        <source>tarnix-shell: unknown command &apos;%1&apos;. Try &apos;tarnix-shell --help&apos;.</source>
        <translation>tarnix-shell: unbekannter Befehl „%1“. Siehe „tarnix-shell --help“.</translation>
    </message>
    <message>
        <source>tarnix-shell: --json goes with --status. Try &apos;tarnix-shell --help&apos;.</source>
        <translation>tarnix-shell: --json gilt nur zusammen mit --status. Siehe „tarnix-shell --help“.</translation>
    </message>
</context>
<context>
    <name>LoginItem</name>
    <message>
        <source>executable path is not absolute</source>
        <translation>der Programmpfad ist nicht absolut</translation>
    </message>
    <message>
        <source>executable path holds a line break</source>
        <translation>der Programmpfad enthält einen Zeilenumbruch</translation>
    </message>
    <message>
        <source>cannot create %1</source>
        <translation>%1 kann nicht angelegt werden</translation>
    </message>
</context>
<context>
    <name>MachineState</name>
    <message>
        <source>Not signed in</source>
        <translation>Nicht angemeldet</translation>
    </message>
    <message>
        <source>Updating</source>
        <translation>Wird aktualisiert</translation>
    </message>
    <message>
        <source>Paused by you</source>
        <translation>Von Ihnen pausiert</translation>
    </message>
    <message>
        <source>Stopped from the console</source>
        <translation>Über die Konsole angehalten</translation>
    </message>
    <message>
        <source>Paused — %1</source>
        <translation>Pausiert — %1</translation>
    </message>
    <message>
        <source>The agent keeps crashing</source>
        <translation>Der Agent stürzt immer wieder ab</translation>
    </message>
    <message>
        <source>Not receiving jobs</source>
        <translation>Keine Aufträge mehr</translation>
    </message>
    <message>
        <source>Provisioning a model</source>
        <translation>Modell wird eingerichtet</translation>
    </message>
    <message>
        <source>Provisioning failed</source>
        <translation>Einrichtung fehlgeschlagen</translation>
    </message>
    <message>
        <source>Idle until %1</source>
        <translation>Ruht bis %1</translation>
    </message>
    <message>
        <source>Serving</source>
        <translation>Stellt bereit</translation>
    </message>
    <message>
        <source>Not serving</source>
        <translation>Keine Bereitstellung</translation>
    </message>
    <message>
        <source>Tarnix Shell is not running</source>
        <translation>Tarnix Shell läuft nicht</translation>
    </message>
    <message>
        <source>Updating to %1</source>
        <translation>Aktualisierung auf %1</translation>
    </message>
    <message>
        <source>Paused — %1 (resumes %2)</source>
        <translation>Pausiert — %1 (fortgesetzt %2)</translation>
    </message>
    <message>
        <source>The agent keeps crashing (%1×)</source>
        <translation>Der Agent stürzt immer wieder ab (%1×)</translation>
    </message>
    <message>
        <source>Not receiving jobs — this machine stopped responding</source>
        <translation>Keine Aufträge — dieser Rechner antwortet nicht mehr</translation>
    </message>
    <message>
        <source>Provisioning…</source>
        <translation>Wird eingerichtet…</translation>
    </message>
    <message>
        <source>Provisioning… (%1 MB downloaded)</source>
        <translation>Wird eingerichtet… (%1 MB heruntergeladen)</translation>
    </message>
    <message>
        <source>Idle until %1 (scheduled)</source>
        <translation>Ruht bis %1 (Zeitplan)</translation>
    </message>
    <message>
        <source>⏳ Updating Tarnix…</source>
        <translation>⏳ Tarnix wird aktualisiert…</translation>
    </message>
    <message>
        <source>⏸ Paused by you</source>
        <translation>⏸ Von Ihnen pausiert</translation>
    </message>
    <message>
        <source>⏸ Stopped from the console</source>
        <translation>⏸ Über die Konsole angehalten</translation>
    </message>
    <message>
        <source>⏸ Paused — %1 (resumes %2)</source>
        <translation>⏸ Pausiert — %1 (fortgesetzt %2)</translation>
    </message>
    <message>
        <source>⚠ Not serving — the agent keeps crashing</source>
        <translation>⚠ Keine Bereitstellung — der Agent stürzt immer wieder ab</translation>
    </message>
    <message>
        <source>⚠ Not serving — no jobs are reaching this machine</source>
        <translation>⚠ Keine Bereitstellung — bei diesem Rechner kommen keine Aufträge an</translation>
    </message>
    <message>
        <source>⏳ Provisioning a model… (not earning yet)</source>
        <translation>⏳ Modell wird eingerichtet… (noch keine Einnahmen)</translation>
    </message>
    <message>
        <source>⏳ Provisioning… downloading model (%1 MB)</source>
        <translation>⏳ Einrichtung… Modell wird heruntergeladen (%1 MB)</translation>
    </message>
    <message>
        <source>⚠ Provisioning failed — not serving</source>
        <translation>⚠ Einrichtung fehlgeschlagen — keine Bereitstellung</translation>
    </message>
    <message>
        <source>✓ Set up — idle until %1 (scheduled)</source>
        <translation>✓ Eingerichtet — ruht bis %1 (Zeitplan)</translation>
    </message>
    <message>
        <source>✓ You&apos;re set up — serving and earning credits</source>
        <translation>✓ Alles eingerichtet — stellt bereit und verdient Credits</translation>
    </message>
    <message>
        <source>Next: choose “Start serving” below to begin earning</source>
        <translation>Als Nächstes: Wählen Sie unten „Bereitstellung starten“, um Credits zu verdienen</translation>
    </message>
    <message>
        <source>on battery</source>
        <translation>Akkubetrieb</translation>
    </message>
    <message>
        <source>you&apos;re using %1</source>
        <translation>%1 wird benutzt</translation>
    </message>
    <message>
        <source>when plugged in or charged to %1 %</source>
        <translation>am Stromnetz oder ab %1 % Ladung</translation>
    </message>
    <message>
        <source>when plugged in</source>
        <translation>am Stromnetz</translation>
    </message>
    <message numerus="yes">
        <source>after %n min without input</source>
        <translation>
            <numerusform>nach %n Min. ohne Eingabe</numerusform>
            <numerusform>nach %n Min. ohne Eingabe</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>MainWindowController</name>
    <message>
        <source>Models</source>
        <translation>Modelle</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Über</translation>
    </message>
</context>
<context>
    <name>MenuBarController</name>
    <message>
        <source>Welcome to Tarnix</source>
        <translation>Willkommen bei Tarnix</translation>
    </message>
    <message>
        <source>Sign in with ATProto…</source>
        <translation>Mit ATProto anmelden…</translation>
    </message>
    <message>
        <source>Quit Tarnix</source>
        <translation>Tarnix beenden</translation>
    </message>
    <message>
        <source>Signed in as %1</source>
        <translation>Angemeldet als %1</translation>
    </message>
    <message>
        <source>Earnings (24h): %1</source>
        <translation>Einnahmen (24 h): %1</translation>
    </message>
    <message>
        <source>Restart serving</source>
        <translation>Bereitstellung neu starten</translation>
    </message>
    <message>
        <source>Open Tarnix… → Status for the reason</source>
        <translation>Grund unter „Tarnix öffnen…“ → Status</translation>
    </message>
    <message>
        <source>⚠ Not receiving jobs — this machine stopped responding</source>
        <translation>⚠ Keine Aufträge — dieser Rechner antwortet nicht mehr</translation>
    </message>
    <message>
        <source>⚠ The agent keeps crashing (%1×)</source>
        <translation>⚠ Der Agent stürzt immer wieder ab (%1×)</translation>
    </message>
    <message>
        <source>“%1”</source>
        <translation>„%1“</translation>
    </message>
    <message>
        <source>Send bug report…</source>
        <translation>Fehlerbericht senden…</translation>
    </message>
    <message>
        <source>○ Paused</source>
        <translation>○ Pausiert</translation>
    </message>
    <message>
        <source>○ Paused — %1</source>
        <translation>○ Pausiert — %1</translation>
    </message>
    <message>
        <source>Resume serving</source>
        <translation>Bereitstellung fortsetzen</translation>
    </message>
    <message>
        <source>○ Idle — serves %1–%2</source>
        <translation>○ Ruht — stellt von %1 bis %2 bereit</translation>
    </message>
    <message>
        <source>● Serving</source>
        <translation>● Stellt bereit</translation>
    </message>
    <message>
        <source>Pause serving</source>
        <translation>Bereitstellung pausieren</translation>
    </message>
    <message>
        <source>○ Not serving</source>
        <translation>○ Keine Bereitstellung</translation>
    </message>
    <message>
        <source>Start serving</source>
        <translation>Bereitstellung starten</translation>
    </message>
    <message>
        <source>Open Tarnix…</source>
        <translation>Tarnix öffnen…</translation>
    </message>
    <message>
        <source>Update to %1…</source>
        <translation>Auf %1 aktualisieren…</translation>
    </message>
    <message>
        <source>⚠ Update required (%1) — installing…</source>
        <translation>⚠ Aktualisierung erforderlich (%1) — wird installiert…</translation>
    </message>
    <message>
        <source>Updating to %1…</source>
        <translation>Aktualisierung auf %1…</translation>
    </message>
    <message>
        <source>Retry update</source>
        <translation>Aktualisierung wiederholen</translation>
    </message>
    <message>
        <source>Check for updates…</source>
        <translation>Nach Aktualisierungen suchen…</translation>
    </message>
    <message>
        <source>Tarnix is up to date</source>
        <translation>Tarnix ist auf dem neuesten Stand</translation>
    </message>
    <message>
        <source>You have the newest version.</source>
        <translation>Sie haben die neueste Version.</translation>
    </message>
    <message>
        <source>Couldn’t check for updates</source>
        <translation>Suche nach Aktualisierungen fehlgeschlagen</translation>
    </message>
    <message>
        <source>The console could not be reached or gave no answer. Try again later.</source>
        <translation>Die Konsole war nicht erreichbar oder hat nicht geantwortet. Versuchen Sie es später erneut.</translation>
    </message>
    <message>
        <source>Couldn’t resume serving</source>
        <translation>Bereitstellung konnte nicht fortgesetzt werden</translation>
    </message>
    <message>
        <source>Couldn’t pause serving</source>
        <translation>Bereitstellung konnte nicht pausiert werden</translation>
    </message>
    <message>
        <source>Couldn&apos;t create a bug report</source>
        <translation>Fehlerbericht konnte nicht erstellt werden</translation>
    </message>
    <message>
        <source>Couldn&apos;t upload — bundle saved locally</source>
        <translation>Hochladen fehlgeschlagen — Paket lokal gespeichert</translation>
    </message>
    <message>
        <source>We couldn&apos;t reach the console, so the diagnostic bundle was saved here instead:

%1

You can attach it to a GitHub issue or DM it to %2.</source>
        <translation>Die Konsole war nicht erreichbar, daher wurde das Diagnosepaket stattdessen hier gespeichert:

%1

Sie können es an ein GitHub-Issue anhängen oder per Direktnachricht an %2 senden.</translation>
    </message>
    <message>
        <source>Bug report sent</source>
        <translation>Fehlerbericht gesendet</translation>
    </message>
    <message>
        <source>Thanks — your diagnostic bundle was uploaded.
Reference: %1

It contains crash and health telemetry only (no prompts, no API key, no signing key).</source>
        <translation>Danke — Ihr Diagnosepaket wurde hochgeladen.
Referenz: %1

Es enthält nur Absturz- und Zustandsdaten (keine Prompts, keinen API-Schlüssel, keinen Signaturschlüssel).</translation>
    </message>
    <message>
        <source>Your settings couldn’t be read</source>
        <translation>Ihre Einstellungen konnten nicht gelesen werden</translation>
    </message>
    <message>
        <source>Tarnix started again from its default settings. The file it couldn’t read was kept here:

%1</source>
        <translation>Tarnix wurde mit den Standardeinstellungen neu gestartet. Die unlesbare Datei wurde hier aufbewahrt:

%1</translation>
    </message>
    <message>
        <source>Uninstall Tarnix?</source>
        <translation>Tarnix deinstallieren?</translation>
    </message>
    <message>
        <source>Uninstall</source>
        <translation>Deinstallieren</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Tarnix was installed with the package manager, which removes the program: run %1.

Here you can deregister this machine (remove its provider record from your PDS) and remove your own Tarnix files: the ~/.tarnix state, the Python runtime, the user service and the login item. The program stays until the package is removed.

Your identity-level records (past receipts, API keys, console account) are not touched. This cannot be undone.</source>
        <translation>Tarnix wurde mit der Paketverwaltung installiert, die das Programm auch entfernt: Führen Sie %1 aus.

Hier können Sie diesen Rechner abmelden (seinen Anbietereintrag aus Ihrem PDS entfernen) und Ihre eigenen Tarnix-Dateien entfernen: den Zustand in ~/.tarnix, die Python-Laufzeitumgebung, den Benutzerdienst und den Autostart-Eintrag. Das Programm bleibt, bis das Paket entfernt wird.

Ihre identitätsbezogenen Einträge (frühere Belege, API-Schlüssel, Konsolenkonto) bleiben unberührt. Dies kann nicht rückgängig gemacht werden.</translation>
    </message>
    <message>
        <source>Deregister and remove my files</source>
        <translation>Abmelden und meine Dateien entfernen</translation>
    </message>
    <message>
        <source>Updates come through the package manager</source>
        <translation>Aktualisierungen kommen über die Paketverwaltung</translation>
    </message>
    <message>
        <source>Tarnix was installed as a Debian package and is updated with the rest of the system, for example with %1.</source>
        <translation>Tarnix wurde als Debian-Paket installiert und wird mit dem übrigen System aktualisiert, zum Beispiel mit %1.</translation>
    </message>
    <message>
        <source>Couldn’t uninstall Tarnix</source>
        <translation>Tarnix konnte nicht deinstalliert werden</translation>
    </message>
    <message>
        <source>%1.

Tarnix stays installed and this machine may still be registered. Try again once the console can be reached; the log has the details.</source>
        <translation>%1.

Tarnix bleibt installiert, und dieser Rechner ist möglicherweise noch registriert. Versuchen Sie es erneut, sobald die Konsole erreichbar ist; Einzelheiten stehen im Protokoll.</translation>
    </message>
    <message>
        <source>Applying…</source>
        <translation>Wird übernommen…</translation>
    </message>
    <message>
        <source>Deregister and remove my files, settings and history</source>
        <translation>Abmelden und meine Dateien, Einstellungen und den Verlauf entfernen</translation>
    </message>
    <message>
        <source>Uninstall and remove settings and history</source>
        <translation>Deinstallieren und Einstellungen und Verlauf entfernen</translation>
    </message>
    <message>
        <source>Some settings stay</source>
        <translation>Einige Einstellungen bleiben erhalten</translation>
    </message>
    <message>
        <source>Tarnix is uninstalled, but this file couldn’t be removed:

%1</source>
        <translation>Tarnix ist deinstalliert, aber diese Datei konnte nicht entfernt werden:

%1</translation>
    </message>
</context>
<context>
    <name>MenuModel</name>
    <message>
        <source>Tarnix — %1</source>
        <translation>Tarnix — %1</translation>
    </message>
</context>
<context>
    <name>MetricsExporter</name>
    <message>
        <source>Tarnix didn’t write the metrics file</source>
        <translation>Tarnix hat die Metrikdatei nicht geschrieben</translation>
    </message>
    <message>
        <source>%1 was left alone: %2.</source>
        <translation>%1 blieb unverändert: %2.</translation>
    </message>
</context>
<context>
    <name>MetricsTextfile</name>
    <message>
        <source>the path is not absolute</source>
        <translation>der Pfad ist nicht absolut</translation>
    </message>
</context>
<context>
    <name>ModelManager</name>
    <message>
        <source>`models list` failed (exit %1)</source>
        <translation>`models list` ist fehlgeschlagen (Exit-Status %1)</translation>
    </message>
    <message>
        <source>`%1` is still running; try again when it has finished</source>
        <translation>`%1` läuft noch; versuchen Sie es erneut, wenn der Befehl abgeschlossen ist</translation>
    </message>
    <message>
        <source>`%1` gave no answer in time and was stopped</source>
        <translation>`%1` hat nicht rechtzeitig geantwortet und wurde beendet</translation>
    </message>
    <message>
        <source>command failed (exit %1)</source>
        <translation>Befehl fehlgeschlagen (Exit-Status %1)</translation>
    </message>
    <message>
        <source>✓ %1 loaded and serving.</source>
        <translation>✓ %1 ist geladen und wird bereitgestellt.</translation>
    </message>
    <message>
        <source>✗ %1 failed to load. Tarnix runs MLX-format models only (mlx-community/… or another repo with MLX 4-bit weights); a stock PyTorch repo won&apos;t load. See this machine on %2 for details.</source>
        <translation>✗ %1 konnte nicht geladen werden. Tarnix führt nur Modelle im MLX-Format aus (mlx-community/… oder ein anderes Repository mit MLX-4-Bit-Gewichten); ein gewöhnliches PyTorch-Repository lässt sich nicht laden. Einzelheiten finden Sie bei diesem Rechner auf %2.</translation>
    </message>
    <message>
        <source>Added %1. First-time downloads can take a minute — watch this machine on %2 to confirm it starts serving.</source>
        <translation>%1 hinzugefügt. Der erste Download kann eine Minute dauern — verfolgen Sie diesen Rechner auf %2, um zu sehen, ob die Bereitstellung beginnt.</translation>
    </message>
    <message>
        <source>needs ~%1GB</source>
        <translation>benötigt ~%1 GB</translation>
    </message>
    <message>
        <source>Tarnix binary not found</source>
        <translation>Tarnix-Programm nicht gefunden</translation>
    </message>
    <message>
        <source>Added %1. The agent isn&apos;t running now; the model loads when serving starts.</source>
        <translation>%1 hinzugefügt. Der Agent läuft gerade nicht; das Modell wird geladen, sobald die Bereitstellung beginnt.</translation>
    </message>
</context>
<context>
    <name>ModelsView</name>
    <message>
        <source>Setting up the Python runtime… %1</source>
        <translation>Python-Laufzeitumgebung wird eingerichtet… %1</translation>
    </message>
    <message>
        <source>Retry runtime setup</source>
        <translation>Einrichtung der Laufzeitumgebung wiederholen</translation>
    </message>
    <message>
        <source>Real models need a one-time Python runtime (~280MB). Until it&apos;s installed the agent serves the stub engine only.</source>
        <translation>Echte Modelle brauchen einmalig eine Python-Laufzeitumgebung (~280 MB). Bis sie installiert ist, stellt der Agent nur die Platzhalter-Engine bereit.</translation>
    </message>
    <message>
        <source>Set up real-model runtime</source>
        <translation>Laufzeitumgebung für echte Modelle einrichten</translation>
    </message>
    <message>
        <source>Models</source>
        <translation>Modelle</translation>
    </message>
    <message>
        <source>Models this machine loads and advertises. Changes bounce the agent and re-publish your provider record within seconds.</source>
        <translation>Modelle, die dieser Rechner lädt und anbietet. Änderungen starten den Agenten neu und veröffentlichen Ihren Anbietereintrag binnen Sekunden erneut.</translation>
    </message>
    <message>
        <source>Any MLX-format model works — not just the suggestions below. Tarnix runs MLX weights (mlx-community/… or another repo with MLX 4-bit weights); stock PyTorch repos won&apos;t load.</source>
        <translation>Jedes Modell im MLX-Format funktioniert — nicht nur die Vorschläge unten. Tarnix führt MLX-Gewichte aus (mlx-community/… oder ein anderes Repository mit MLX-4-Bit-Gewichten); gewöhnliche PyTorch-Repositorys lassen sich nicht laden.</translation>
    </message>
    <message>
        <source>No models configured — the agent serves the stub engine only.</source>
        <translation>Keine Modelle eingerichtet — der Agent stellt nur die Platzhalter-Engine bereit.</translation>
    </message>
    <message>
        <source>Give a model its own hours so it only loads (and uses RAM) part of the day. A model with no schedule is always on while the agent serves.</source>
        <translation>Geben Sie einem Modell eigene Zeiten, damit es nur einen Teil des Tages geladen ist (und Arbeitsspeicher belegt). Ein Modell ohne Zeitplan ist immer aktiv, solange der Agent bereitstellt.</translation>
    </message>
    <message>
        <source>Add a model above to schedule it.</source>
        <translation>Fügen Sie oben ein Modell hinzu, um ihm Zeiten zu geben.</translation>
    </message>
    <message>
        <source>Applying… (bouncing the agent)</source>
        <translation>Wird übernommen… (Agent wird neu gestartet)</translation>
    </message>
    <message>
        <source>mlx-community/… (any MLX-format NSID)</source>
        <translation>mlx-community/… (beliebige NSID im MLX-Format)</translation>
    </message>
    <message>
        <source>recommended</source>
        <translation>empfohlen</translation>
    </message>
</context>
<context>
    <name>ModelsViewWidget</name>
    <message>
        <source>Active</source>
        <translation>Aktiv</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Remove this model</source>
        <translation>Dieses Modell entfernen</translation>
    </message>
    <message>
        <source>Remove %1</source>
        <translation>%1 entfernen</translation>
    </message>
    <message>
        <source>Per-model schedule</source>
        <translation>Zeitplan pro Modell</translation>
    </message>
    <message>
        <source>Custom hours</source>
        <translation>Eigene Zeiten</translation>
    </message>
    <message>
        <source>Custom hours for %1</source>
        <translation>Eigene Zeiten für %1</translation>
    </message>
    <message>
        <source>Serve %1 from</source>
        <translation>%1 bereitstellen ab</translation>
    </message>
    <message>
        <source>Serve %1 until</source>
        <translation>%1 bereitstellen bis</translation>
    </message>
    <message>
        <source>Add from catalog</source>
        <translation>Aus dem Katalog hinzufügen</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Add %1</source>
        <translation>%1 hinzufügen</translation>
    </message>
    <message>
        <source>Custom model</source>
        <translation>Eigenes Modell</translation>
    </message>
    <message>
        <source>Add custom model</source>
        <translation>Eigenes Modell hinzufügen</translation>
    </message>
    <message>
        <source>Browse MLX models at &lt;a href=&quot;%1&quot;&gt;%2&lt;/a&gt;. Find a model elsewhere? Look for an MLX (4-bit) conversion — the original PyTorch repo won&apos;t load.</source>
        <translation>MLX-Modelle finden Sie unter &lt;a href=&quot;%1&quot;&gt;%2&lt;/a&gt;. Sie haben ein Modell anderswo gefunden? Suchen Sie nach einer MLX-Umwandlung (4 Bit) — das ursprüngliche PyTorch-Repository lässt sich nicht laden.</translation>
    </message>
</context>
<context>
    <name>PairError</name>
    <message>
        <source>the agent program is not installed</source>
        <translation>das Agent-Programm ist nicht installiert</translation>
    </message>
    <message>
        <source>it finished without saving the session</source>
        <translation>er wurde beendet, ohne die Sitzung zu speichern</translation>
    </message>
    <message>
        <source>it could not be started (%1)</source>
        <translation>er konnte nicht gestartet werden (%1)</translation>
    </message>
</context>
<context>
    <name>PairFlow</name>
    <message>
        <source>stopped as the application quit</source>
        <translation>beim Beenden der Anwendung abgebrochen</translation>
    </message>
</context>
<context>
    <name>PlatformWording</name>
    <message>
        <source>Sign in to turn this computer into a provider.</source>
        <translation>Melden Sie sich an, um diesen Computer zum Anbieter zu machen.</translation>
    </message>
    <message>
        <source>Turn this computer into a verifiable compute provider — a few quick steps and you&apos;re earning credits.</source>
        <translation>Machen Sie diesen Computer zu einem überprüfbaren Rechenanbieter — ein paar schnelle Schritte, und Sie verdienen Credits.</translation>
    </message>
    <message>
        <source>How this rig shows up to people who send it work. Defaults to your computer&apos;s name — change it so you&apos;re not sharing a host name.</source>
        <translation>So erscheint dieser Rechner bei denen, die ihm Arbeit schicken. Standardmäßig der Name Ihres Computers — ändern Sie ihn, damit Sie keinen Hostnamen preisgeben.</translation>
    </message>
    <message>
        <source>My computer</source>
        <translation>Mein Computer</translation>
    </message>
    <message>
        <source>Approve this computer in your browser to finish.</source>
        <translation>Bestätigen Sie diesen Computer in Ihrem Browser, um abzuschließen.</translation>
    </message>
    <message>
        <source>Pick which model this computer will serve. Larger models earn more but need more memory.</source>
        <translation>Wählen Sie das Modell, das dieser Computer bereitstellen soll. Größere Modelle bringen mehr ein, brauchen aber mehr Arbeitsspeicher.</translation>
    </message>
    <message>
        <source>At %1, %2GB of models are scheduled at once — more than this computer&apos;s %3GB. The agent will drop the largest until they fit; stagger their hours so they don&apos;t overlap.</source>
        <translation>Um %1 sind Modelle mit zusammen %2 GB gleichzeitig eingeplant — mehr als die %3 GB dieses Computers. Der Agent lässt die größten weg, bis der Rest passt; verteilen Sie die Zeiten, damit sie sich nicht überschneiden.</translation>
    </message>
    <message>
        <source>Setup failed (exit %1). See the log: journalctl --user -t tarnix-shell</source>
        <translation>Einrichtung fehlgeschlagen (Exit-Status %1). Siehe Protokoll: journalctl --user -t tarnix-shell</translation>
    </message>
    <message>
        <source>This deregisters this machine (removes its provider record from your PDS) and removes the Tarnix agent, its user service, the ~/.tarnix state, the Python runtime, and this app.

Your identity-level records (past receipts, API keys, console account) are not touched. This cannot be undone.</source>
        <translation>Damit wird dieser Rechner abgemeldet (sein Anbietereintrag wird aus Ihrem PDS entfernt), und der Tarnix-Agent, sein Benutzerdienst, der Zustand in ~/.tarnix, die Python-Laufzeitumgebung und diese App werden entfernt.

Ihre identitätsbezogenen Einträge (frühere Belege, API-Schlüssel, Konsolenkonto) bleiben unberührt. Dies kann nicht rückgängig gemacht werden.</translation>
    </message>
    <message>
        <source>The federable services this machine talks to — you can run your own; none is authoritative. Applying writes these into the user service and reconnects the agent.</source>
        <translation>Die föderierbaren Dienste, mit denen dieser Rechner spricht — Sie können eigene betreiben; keiner ist maßgeblich. Beim Übernehmen werden sie in den Benutzerdienst geschrieben, und der Agent verbindet sich neu.</translation>
    </message>
    <message>
        <source>Serving 24/7 — the agent stays connected whenever this computer is awake.</source>
        <translation>Bereitstellung rund um die Uhr — der Agent bleibt verbunden, solange dieser Computer eingeschaltet ist.</translation>
    </message>
    <message>
        <source>the update isn&apos;t from a trusted publisher — refusing</source>
        <translation>die Aktualisierung stammt von keinem vertrauenswürdigen Herausgeber — abgelehnt</translation>
    </message>
    <message>
        <source>this computer</source>
        <translation>dieser Computer</translation>
    </message>
    <message>
        <source>🎉 You&apos;re all set — this computer is a live Tarnix provider.</source>
        <translation>🎉 Alles bereit — dieser Computer ist jetzt ein aktiver Tarnix-Anbieter.</translation>
    </message>
    <message>
        <source>These stay unless you remove them too: your settings and earnings history in %1. The log stays in the journal (journalctl --user -t tarnix-shell) until the journal rotates it out; it holds no credential.</source>
        <translation>Diese bleiben, sofern Sie sie nicht ebenfalls entfernen: Ihre Einstellungen und der Einnahmenverlauf in %1. Das Protokoll bleibt im Journal (journalctl --user -t tarnix-shell), bis das Journal es ausrotiert; es enthält keine Zugangsdaten.</translation>
    </message>
    <message>
        <source>%1 · needs ~%2GB (more than this computer)</source>
        <translation>%1 · benötigt ~%2 GB (mehr als dieser Computer hat)</translation>
    </message>
    <message>
        <source>needs ~%1GB · fits this computer (%2GB)</source>
        <translation>benötigt ~%1 GB · passt auf diesen Computer (%2 GB)</translation>
    </message>
    <message>
        <source>needs ~%1GB — more than this computer&apos;s %2GB</source>
        <translation>benötigt ~%1 GB — mehr als die %2 GB dieses Computers</translation>
    </message>
</context>
<context>
    <name>PreferencesView</name>
    <message>
        <source>Pauses whenever %1 runs on battery and resumes %2.</source>
        <translation>Pausiert, sobald %1 im Akkubetrieb läuft, und setzt %2 fort.</translation>
    </message>
    <message>
        <source>Pauses on battery at %1 % or less and resumes %2.</source>
        <translation>Pausiert im Akkubetrieb bei %1 % oder weniger und setzt %2 fort.</translation>
    </message>
    <message>
        <source>Pauses as soon as you use %1 and resumes %2.</source>
        <translation>Pausiert, sobald %1 benutzt wird, und setzt %2 fort.</translation>
    </message>
    <message numerus="yes">
        <source>Serving %1 → %2 · %n hour(s)/day</source>
        <translation>
            <numerusform>Bereitstellung %1 → %2 · %n Stunde/Tag</numerusform>
            <numerusform>Bereitstellung %1 → %2 · %n Stunden/Tag</numerusform>
        </translation>
    </message>
    <message>
        <source>Animate the tray icon</source>
        <translation>Symbol im Infobereich animieren</translation>
    </message>
    <message>
        <source>Applying…</source>
        <translation>Wird übernommen…</translation>
    </message>
</context>
<context>
    <name>PreferencesWidget</name>
    <message>
        <source>Applied — agent restarted</source>
        <translation>Übernommen — Agent neu gestartet</translation>
    </message>
    <message>
        <source>Renamed — agent restarted</source>
        <translation>Umbenannt — Agent neu gestartet</translation>
    </message>
    <message>
        <source>Apply &amp; restart agent</source>
        <translation>Übernehmen und Agent neu starten</translation>
    </message>
    <message>
        <source>This machine</source>
        <translation>Dieser Rechner</translation>
    </message>
    <message>
        <source>Machine name</source>
        <translation>Rechnername</translation>
    </message>
    <message>
        <source>Rename &amp; restart agent</source>
        <translation>Umbenennen und Agent neu starten</translation>
    </message>
    <message>
        <source>How this machine appears to requesters. Leave blank to use the system hostname.</source>
        <translation>So erscheint dieser Rechner bei Anfragenden. Leer lassen, um den Hostnamen des Systems zu verwenden.</translation>
    </message>
    <message>
        <source>Network</source>
        <translation>Netzwerk</translation>
    </message>
    <message>
        <source>Console URL</source>
        <translation>Konsolen-URL</translation>
    </message>
    <message>
        <source>Advisor URL</source>
        <translation>Advisor-URL</translation>
    </message>
    <message>
        <source>Schedule</source>
        <translation>Zeitplan</translation>
    </message>
    <message>
        <source>Only serve during set hours</source>
        <translation>Nur zu festgelegten Zeiten bereitstellen</translation>
    </message>
    <message>
        <source>From</source>
        <translation>Von</translation>
    </message>
    <message>
        <source>Serve from</source>
        <translation>Bereitstellen ab</translation>
    </message>
    <message>
        <source>To</source>
        <translation>Bis</translation>
    </message>
    <message>
        <source>Serve until</source>
        <translation>Bereitstellen bis</translation>
    </message>
    <message>
        <source>Outside this window the agent disconnects and frees its inference engine.</source>
        <translation>Außerhalb dieses Zeitfensters trennt sich der Agent und gibt seine Inferenz-Engine frei.</translation>
    </message>
    <message>
        <source>Pause automatically</source>
        <translation>Automatisch pausieren</translation>
    </message>
    <message>
        <source>Pause while on battery</source>
        <translation>Im Akkubetrieb pausieren</translation>
    </message>
    <message>
        <source> %</source>
        <translation> %</translation>
    </message>
    <message>
        <source>Pause at charge</source>
        <translation>Pausieren bei Ladestand</translation>
    </message>
    <message>
        <source>Resume at charge</source>
        <translation>Fortsetzen bei Ladestand</translation>
    </message>
    <message>
        <source>Pause at</source>
        <translation>Pausieren bei</translation>
    </message>
    <message>
        <source>Resume at</source>
        <translation>Fortsetzen bei</translation>
    </message>
    <message>
        <source>Pause while I&apos;m using %1</source>
        <translation>Pausieren, solange %1 benutzt wird</translation>
    </message>
    <message>
        <source> min</source>
        <translation> Min.</translation>
    </message>
    <message>
        <source>Resume after minutes without input</source>
        <translation>Nach Minuten ohne Eingabe fortsetzen</translation>
    </message>
    <message>
        <source>Resume after</source>
        <translation>Fortsetzen nach</translation>
    </message>
    <message>
        <source>without input</source>
        <translation>ohne Eingabe</translation>
    </message>
    <message>
        <source>Startup and tray</source>
        <translation>Start und Infobereich</translation>
    </message>
    <message>
        <source>Start Tarnix when I log in</source>
        <translation>Tarnix bei der Anmeldung starten</translation>
    </message>
</context>
<context>
    <name>ServingStatus</name>
    <message>
        <source>It stopped answering readiness checks — trying to self-right.</source>
        <translation>Er antwortet nicht mehr auf Bereitschaftsprüfungen — versucht, sich selbst zu erholen.</translation>
    </message>
    <message>
        <source>It took a job and went quiet — trying to self-right.</source>
        <translation>Er hat einen Auftrag angenommen und ist verstummt — versucht, sich selbst zu erholen.</translation>
    </message>
    <message>
        <source>Recovery requested — restarting the inference engine.</source>
        <translation>Wiederherstellung angefordert — die Inferenz-Engine wird neu gestartet.</translation>
    </message>
</context>
<context>
    <name>SettingKeys</name>
    <message>
        <source>unknown setting %1; one of: %2</source>
        <translation>unbekannte Einstellung %1; möglich sind: %2</translation>
    </message>
    <message>
        <source>%1 takes true or false</source>
        <translation>%1 nimmt true oder false</translation>
    </message>
    <message>
        <source>%1 takes a whole number from %2 to %3</source>
        <translation>%1 nimmt eine ganze Zahl von %2 bis %3</translation>
    </message>
    <message>
        <source>the settings file could not be written</source>
        <translation>die Einstellungsdatei konnte nicht geschrieben werden</translation>
    </message>
</context>
<context>
    <name>SettingsWindowController</name>
    <message>
        <source>Tarnix Settings</source>
        <translation>Tarnix-Einstellungen</translation>
    </message>
</context>
<context>
    <name>StatusCommand</name>
    <message>
        <source>the running Tarnix Shell did not answer the status request</source>
        <translation>die laufende Tarnix Shell hat auf die Statusanfrage nicht geantwortet</translation>
    </message>
    <message>
        <source>the running Tarnix Shell did not answer the status request within %1 s</source>
        <translation>die laufende Tarnix Shell hat auf die Statusanfrage nicht innerhalb von %1 s geantwortet</translation>
    </message>
    <message>
        <source>the running Tarnix Shell sent an unreadable status</source>
        <translation>die laufende Tarnix Shell hat einen unlesbaren Status gesendet</translation>
    </message>
</context>
<context>
    <name>StatusReport</name>
    <message>
        <source>unknown</source>
        <translation>unbekannt</translation>
    </message>
    <message>
        <source>Signed in as:</source>
        <translation>Angemeldet als:</translation>
    </message>
    <message>
        <source>(not signed in)</source>
        <translation>(nicht angemeldet)</translation>
    </message>
    <message>
        <source>Serving:</source>
        <translation>Bereitstellung:</translation>
    </message>
    <message>
        <source>yes — %1</source>
        <translation>ja — %1</translation>
    </message>
    <message>
        <source>no — %1</source>
        <translation>nein — %1</translation>
    </message>
    <message>
        <source>Last agent error:</source>
        <translation>Letzter Agent-Fehler:</translation>
    </message>
    <message>
        <source>Earnings (24h):</source>
        <translation>Einnahmen (24 h):</translation>
    </message>
    <message>
        <source>Balance:</source>
        <translation>Guthaben:</translation>
    </message>
    <message>
        <source>Models:</source>
        <translation>Modelle:</translation>
    </message>
    <message>
        <source>(none)</source>
        <translation>(keine)</translation>
    </message>
    <message>
        <source>App version:</source>
        <translation>App-Version:</translation>
    </message>
    <message>
        <source>Agent version:</source>
        <translation>Agent-Version:</translation>
    </message>
    <message>
        <source>Tarnix Shell:</source>
        <translation>Tarnix Shell:</translation>
    </message>
    <message>
        <source>not running</source>
        <translation>läuft nicht</translation>
    </message>
    <message>
        <source>%1. %2</source>
        <translation>%1. %2</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
</context>
<context>
    <name>StatusRows</name>
    <message>
        <source>Not signed in.</source>
        <translation>Nicht angemeldet.</translation>
    </message>
    <message>
        <source>Handle</source>
        <translation>Handle</translation>
    </message>
    <message>
        <source>DID</source>
        <translation>DID</translation>
    </message>
    <message>
        <source>API</source>
        <translation>API</translation>
    </message>
    <message>
        <source>State</source>
        <translation>Zustand</translation>
    </message>
    <message>
        <source>Trust level</source>
        <translation>Vertrauensstufe</translation>
    </message>
    <message>
        <source>Attestation expires</source>
        <translation>Bescheinigung läuft ab</translation>
    </message>
    <message>
        <source>Balance</source>
        <translation>Guthaben</translation>
    </message>
    <message>
        <source>Earnings (24h)</source>
        <translation>Einnahmen (24 h)</translation>
    </message>
    <message>
        <source>App</source>
        <translation>App</translation>
    </message>
    <message>
        <source>Agent</source>
        <translation>Agent</translation>
    </message>
    <message>
        <source>Identity</source>
        <translation>Identität</translation>
    </message>
    <message>
        <source>Serving</source>
        <translation>Bereitstellung</translation>
    </message>
    <message>
        <source>Credits</source>
        <translation>Credits</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>hardware-attested</source>
        <translation>hardwaregestützt bescheinigt</translation>
    </message>
    <message>
        <source>self-attested</source>
        <translation>selbst bescheinigt</translation>
    </message>
</context>
<context>
    <name>StatusTab</name>
    <message>
        <source>View my profile on console</source>
        <translation>Mein Profil in der Konsole ansehen</translation>
    </message>
    <message>
        <source>Setup guide…</source>
        <translation>Einrichtungsanleitung…</translation>
    </message>
    <message>
        <source>Sign out</source>
        <translation>Abmelden</translation>
    </message>
    <message>
        <source>Agent log…</source>
        <translation>Agent-Protokoll…</translation>
    </message>
</context>
<context>
    <name>SystemdServiceRemoval</name>
    <message>
        <source>cannot remove %1: %2</source>
        <translation>%1 kann nicht entfernt werden: %2</translation>
    </message>
</context>
<context>
    <name>TerminalWelcome</name>
    <message>
        <source>tarnix: sign in: open %1 and enter code %2</source>
        <translation>tarnix: Anmeldung: Öffnen Sie %1 und geben Sie den Code %2 ein</translation>
    </message>
    <message>
        <source>tarnix: sign in: open %1</source>
        <translation>tarnix: Anmeldung: Öffnen Sie %1</translation>
    </message>
    <message>
        <source>tarnix: signed in as %1</source>
        <translation>tarnix: angemeldet als %1</translation>
    </message>
    <message>
        <source>tarnix: sign-in failed: %1</source>
        <translation>tarnix: Anmeldung fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>tarnix: runtime: %1</source>
        <translation>tarnix: Laufzeitumgebung: %1</translation>
    </message>
    <message>
        <source>tarnix: runtime failed: %1</source>
        <translation>tarnix: Laufzeitumgebung fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>tarnix: runtime installed</source>
        <translation>tarnix: Laufzeitumgebung installiert</translation>
    </message>
    <message>
        <source>tarnix: type a number from 1 to %1</source>
        <translation>tarnix: Geben Sie eine Zahl von 1 bis %1 ein</translation>
    </message>
    <message>
        <source>Add %1</source>
        <translation>%1 hinzufügen</translation>
    </message>
    <message>
        <source>Remove %1</source>
        <translation>%1 entfernen</translation>
    </message>
    <message>
        <source>Installing the runtime…</source>
        <translation>Laufzeitumgebung wird installiert…</translation>
    </message>
    <message>
        <source>tarnix: the steps changed since they were printed, so %1 was not taken: choose again</source>
        <translation>tarnix: Die Schritte haben sich seit der Ausgabe geändert, daher wurde %1 nicht übernommen: Wählen Sie erneut</translation>
    </message>
</context>
<context>
    <name>TextPresenter</name>
    <message>
        <source> (Return)</source>
        <translation> (Eingabetaste)</translation>
    </message>
    <message>
        <source>tarnix: type a number or a word in brackets from the menu, or a command such as “models list”</source>
        <translation>tarnix: Geben Sie eine Zahl oder ein Wort in Klammern aus dem Menü ein, oder einen Befehl wie „models list“</translation>
    </message>
    <message>
        <source>tarnix: the menu changed since it was printed, so %1 was not taken: choose again from this one</source>
        <translation>tarnix: Das Menü hat sich seit der Ausgabe geändert, daher wurde %1 nicht übernommen: Wählen Sie erneut aus diesem</translation>
    </message>
</context>
<context>
    <name>Uninstaller</name>
    <message>
        <source>the uninstall script is larger than %1 bytes</source>
        <translation>das Deinstallationsskript ist größer als %1 Bytes</translation>
    </message>
    <message>
        <source>couldn&apos;t download the uninstall script (%1)</source>
        <translation>das Deinstallationsskript konnte nicht heruntergeladen werden (%1)</translation>
    </message>
    <message>
        <source>the console answered HTTP %1</source>
        <translation>die Konsole antwortete mit HTTP %1</translation>
    </message>
    <message>
        <source>the console URL is not valid</source>
        <translation>die Konsolen-URL ist ungültig</translation>
    </message>
    <message>
        <source>couldn&apos;t save the uninstall script (%1)</source>
        <translation>das Deinstallationsskript konnte nicht gespeichert werden (%1)</translation>
    </message>
    <message>
        <source>couldn&apos;t start the uninstall script (%1)</source>
        <translation>das Deinstallationsskript konnte nicht gestartet werden (%1)</translation>
    </message>
    <message>
        <source>the uninstall script was stopped as the application quit</source>
        <translation>das Deinstallationsskript wurde beim Beenden der Anwendung abgebrochen</translation>
    </message>
    <message>
        <source>the uninstall script did not finish within %1 s and was stopped</source>
        <translation>das Deinstallationsskript wurde nicht innerhalb von %1 s fertig und wurde abgebrochen</translation>
    </message>
    <message>
        <source>the uninstall script was killed</source>
        <translation>das Deinstallationsskript wurde zwangsweise beendet</translation>
    </message>
    <message>
        <source>the uninstall script failed with exit status %1</source>
        <translation>das Deinstallationsskript ist mit Exit-Status %1 fehlgeschlagen</translation>
    </message>
    <message>
        <source>couldn&apos;t remove the login item (%1)</source>
        <translation>der Autostart-Eintrag konnte nicht entfernt werden (%1)</translation>
    </message>
</context>
<context>
    <name>UpdateControl</name>
    <message>
        <source>Update to %1…</source>
        <translation>Auf %1 aktualisieren…</translation>
    </message>
    <message>
        <source>Update required (%1) — installing…</source>
        <translation>Aktualisierung erforderlich (%1) — wird installiert…</translation>
    </message>
    <message>
        <source>Updating to %1…</source>
        <translation>Aktualisierung auf %1…</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>Retry update</source>
        <translation>Aktualisierung wiederholen</translation>
    </message>
    <message>
        <source>Check for updates…</source>
        <translation>Nach Aktualisierungen suchen…</translation>
    </message>
</context>
<context>
    <name>Updater</name>
    <message>
        <source>download failed (HTTP %1)</source>
        <translation>Download fehlgeschlagen (HTTP %1)</translation>
    </message>
    <message>
        <source>could not unzip the update</source>
        <translation>die Aktualisierung konnte nicht entpackt werden</translation>
    </message>
    <message>
        <source>the update isn&apos;t validly signed — refusing</source>
        <translation>die Aktualisierung ist nicht gültig signiert — abgelehnt</translation>
    </message>
    <message>
        <source>could not launch the install helper</source>
        <translation>das Installationshilfsprogramm konnte nicht gestartet werden</translation>
    </message>
    <message>
        <source>the update is larger than the size limit — refusing</source>
        <translation>die Aktualisierung überschreitet die Größenbeschränkung — abgelehnt</translation>
    </message>
    <message>
        <source>the update is signed for another application — refusing</source>
        <translation>die Aktualisierung ist für eine andere Anwendung signiert — abgelehnt</translation>
    </message>
    <message>
        <source>the update&apos;s signed version %1 is not newer than the running %2 — refusing</source>
        <translation>die signierte Version %1 der Aktualisierung ist nicht neuer als die laufende %2 — abgelehnt</translation>
    </message>
    <message>
        <source>Update failed: %1</source>
        <translation>Aktualisierung fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>updates come through the package manager</source>
        <translation>Aktualisierungen kommen über die Paketverwaltung</translation>
    </message>
</context>
<context>
    <name>VenvBootstrapper</name>
    <message>
        <source>Starting…</source>
        <translation>Wird gestartet…</translation>
    </message>
    <message>
        <source>Setup script missing from the app bundle.</source>
        <translation>Das Einrichtungsskript fehlt im Programmpaket.</translation>
    </message>
</context>
<context>
    <name>WelcomeView</name>
    <message>
        <source>the console</source>
        <translation>die Konsole</translation>
    </message>
    <message>
        <source>Sign in with ATProto</source>
        <translation>Mit ATProto anmelden</translation>
    </message>
    <message>
        <source>Waiting for approval…</source>
        <translation>Warten auf Bestätigung…</translation>
    </message>
    <message>
        <source>Signing in…</source>
        <translation>Anmeldung läuft…</translation>
    </message>
    <message>
        <source>Sign in</source>
        <translation>Anmelden</translation>
    </message>
    <message>
        <source>Signed in as %1.</source>
        <translation>Angemeldet als %1.</translation>
    </message>
    <message>
        <source>Connect your ATProto identity to pair this machine.</source>
        <translation>Verbinden Sie Ihre ATProto-Identität, um diesen Rechner zu koppeln.</translation>
    </message>
    <message>
        <source>Choose a model</source>
        <translation>Modell auswählen</translation>
    </message>
    <message numerus="yes">
        <source>Serving %n model(s). Add more or pick a bigger one any time.</source>
        <translation>
            <numerusform>%n Modell wird bereitgestellt. Sie können jederzeit weitere hinzufügen oder ein größeres wählen.</numerusform>
            <numerusform>%n Modelle werden bereitgestellt. Sie können jederzeit weitere hinzufügen oder ein größeres wählen.</numerusform>
        </translation>
    </message>
    <message>
        <source>Set up the runtime</source>
        <translation>Laufzeitumgebung einrichten</translation>
    </message>
    <message>
        <source>Python runtime installed — real models can run.</source>
        <translation>Python-Laufzeitumgebung installiert — echte Modelle können laufen.</translation>
    </message>
    <message>
        <source>Real models need a one-time Python runtime (~280 MB). We&apos;ll install it for you.</source>
        <translation>Echte Modelle brauchen einmalig eine Python-Laufzeitumgebung (~280 MB). Wir installieren sie für Sie.</translation>
    </message>
    <message>
        <source>Start serving</source>
        <translation>Bereitstellung starten</translation>
    </message>
    <message>
        <source>Add another model</source>
        <translation>Weiteres Modell hinzufügen</translation>
    </message>
    <message>
        <source>%1 · needs ~%2GB</source>
        <translation>%1 · benötigt ~%2 GB</translation>
    </message>
    <message>
        <source>Installing… %1</source>
        <translation>Wird installiert… %1</translation>
    </message>
    <message>
        <source>Starting…</source>
        <translation>Wird gestartet…</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Fertig</translation>
    </message>
    <message>
        <source>Do this later</source>
        <translation>Später erledigen</translation>
    </message>
    <message>
        <source>Welcome to Tarnix</source>
        <translation>Willkommen bei Tarnix</translation>
    </message>
    <message>
        <source>Name this machine</source>
        <translation>Diesen Rechner benennen</translation>
    </message>
    <message>
        <source>Open approval page</source>
        <translation>Bestätigungsseite öffnen</translation>
    </message>
    <message>
        <source>Couldn’t open a browser here. Open this link on any device and enter the code:</source>
        <translation>Hier ließ sich kein Browser öffnen. Öffnen Sie diesen Link auf einem beliebigen Gerät und geben Sie den Code ein:</translation>
    </message>
    <message>
        <source>Copy link</source>
        <translation>Link kopieren</translation>
    </message>
    <message>
        <source>Manage all models…</source>
        <translation>Alle Modelle verwalten…</translation>
    </message>
    <message>
        <source>Retry runtime setup</source>
        <translation>Einrichtung der Laufzeitumgebung wiederholen</translation>
    </message>
    <message>
        <source>Install the runtime (~280 MB)</source>
        <translation>Laufzeitumgebung installieren (~280 MB)</translation>
    </message>
    <message>
        <source>Remove this model</source>
        <translation>Dieses Modell entfernen</translation>
    </message>
    <message>
        <source>Serving — answering requests and earning credits.</source>
        <translation>Bereitstellung läuft — beantwortet Anfragen und verdient Credits.</translation>
    </message>
    <message>
        <source>Ready to serve as soon as the runtime finishes installing.</source>
        <translation>Bereit, sobald die Laufzeitumgebung installiert ist.</translation>
    </message>
    <message>
        <source>Your model needs the runtime — retry its setup above, then serve.</source>
        <translation>Ihr Modell braucht die Laufzeitumgebung — wiederholen Sie oben die Einrichtung und starten Sie dann die Bereitstellung.</translation>
    </message>
    <message>
        <source>Stopped from the console — resume serving from the Tarnix menu.</source>
        <translation>Über die Konsole angehalten — setzen Sie die Bereitstellung im Tarnix-Menü fort.</translation>
    </message>
    <message>
        <source>Set up — paused (%1); serving resumes %2.</source>
        <translation>Eingerichtet — pausiert (%1); die Bereitstellung wird %2 fortgesetzt.</translation>
    </message>
    <message>
        <source>Provisioning a model… (not earning yet)</source>
        <translation>Modell wird eingerichtet… (noch keine Einnahmen)</translation>
    </message>
    <message>
        <source>Provisioning… downloading model (%1 MB) — not earning yet.</source>
        <translation>Einrichtung… Modell wird heruntergeladen (%1 MB) — noch keine Einnahmen.</translation>
    </message>
    <message>
        <source>Provisioning failed — not serving. The Status tab shows why.</source>
        <translation>Einrichtung fehlgeschlagen — keine Bereitstellung. Der Grund steht im Tab „Status“.</translation>
    </message>
    <message>
        <source>Set up — idle until %1 (scheduled).</source>
        <translation>Eingerichtet — ruht bis %1 (Zeitplan).</translation>
    </message>
    <message>
        <source>Connect to the network and begin earning credits.</source>
        <translation>Mit dem Netzwerk verbinden und Credits verdienen.</translation>
    </message>
    <message>
        <source>Paused by you — resume serving from the Tarnix menu.</source>
        <translation>Von Ihnen pausiert — setzen Sie die Bereitstellung im Tarnix-Menü fort.</translation>
    </message>
    <message>
        <source>Couldn&apos;t finish pairing. %1 Click “Sign in with ATProto” to try again.</source>
        <translation>Die Kopplung konnte nicht abgeschlossen werden. %1 Klicken Sie auf „Mit ATProto anmelden“, um es erneut zu versuchen.</translation>
    </message>
    <message>
        <source>Sign-in didn’t finish (%1) — open Tarnix to retry.</source>
        <translation>Die Anmeldung wurde nicht abgeschlossen (%1) — öffnen Sie Tarnix, um es erneut zu versuchen.</translation>
    </message>
</context>
<context>
    <name>WelcomeWindowController</name>
    <message>
        <source>Didn&apos;t open? Visit &lt;b&gt;%1&lt;/b&gt; and enter code &lt;b&gt;&lt;span style=&quot;font-family: monospace; font-size: large&quot;&gt;%2&lt;/span&gt;&lt;/b&gt;</source>
        <translation>Nicht geöffnet? Rufen Sie &lt;b&gt;%1&lt;/b&gt; auf und geben Sie den Code &lt;b&gt;&lt;span style=&quot;font-family: monospace; font-size: large&quot;&gt;%2&lt;/span&gt;&lt;/b&gt; ein</translation>
    </message>
</context>
</TS>
