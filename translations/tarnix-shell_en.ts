<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>AboutTab</name>
    <message>
        <source>Software</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Something wrong?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send bug report…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sends crash + health telemetry only — no prompts, no API key, no signing key.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Uninstall Tarnix…</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AgentCommand</name>
    <message>
        <source>the application quit</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AgentLogView</name>
    <message>
        <source>%1 of %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Agent log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The agent has written nothing to its log yet.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No line matches “%1”.</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n line(s)</source>
        <translation>
            <numerusform>%n line</numerusform>
            <numerusform>%n lines</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>AgentLogWindow</name>
    <message>
        <source>Search</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Alert</name>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AppState</name>
    <message numerus="yes">
        <source>%1 credit(s)</source>
        <translation>
            <numerusform>%1 credit</numerusform>
            <numerusform>%1 credits</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>AppendFile</name>
    <message>
        <source>not a regular file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1, and the part written stays: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AtomicFile</name>
    <message>
        <source>its folder is writable by anyone and not sticky</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it belongs to user %1 and its folder is sticky and not ours</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot create a file beside it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot keep its permissions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot be written whole</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot reach the disk</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot be closed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot take its name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is a link that names no file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it names a folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its folder cannot be opened</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its folder cannot be read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it cannot be read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is a link</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>BugReport</name>
    <message>
        <source>The Tarnix agent binary wasn&apos;t found. Try reinstalling.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The Tarnix agent couldn&apos;t be started (%1). Try reinstalling.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A diagnostic is already running. Try again when it has finished.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The agent&apos;s diagnostic gave no answer within %1 s and was stopped.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The agent&apos;s diagnostic failed with exit status %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The agent&apos;s diagnostic stopped abnormally (crashed or was killed).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The agent&apos;s diagnostic finished without naming a bundle.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The agent&apos;s diagnostic printed something that is not a file path.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>tarnix-shell: the running Tarnix Shell did not carry out the command</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ControlCommand</name>
    <message>
        <source>unknown option %1 for %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>usage: tarnix-shell %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no command given</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>usage: tarnix-shell models list|add ID|remove ID|hours ID FROM TO</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unknown command %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ControlService</name>
    <message>
        <source>tarnix: commands: status, pause, resume, restart, models list, models add ID, models remove ID, models hours ID FROM TO|always, get KEY, set KEY VALUE, sign-in, sign-out, profile, update [--check], bug-report, uninstall</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ControlSurface</name>
    <message>
        <source>Not signed in: run “tarnix-shell sign-in” first</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tarnix Shell is not running here, and the agent runs as its child: start Tarnix Shell first</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unknown setting %1; one of: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>uninstall removes Tarnix from this machine: confirm with “tarnix-shell uninstall --yes”</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tarnix was removed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a model needs its NSID</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>hours are FROM and TO, two different whole hours from 0 to 23, or “always”</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: always on while the agent serves</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: from %2 to %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Signed in as %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open %1 to approve this machine</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open %1 and enter the code %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sign-in failed: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Couldn’t check for updates</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tarnix is up to date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update to %1 is available</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Updating to %1…</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DesktopNotices</name>
    <message>
        <source>The Tarnix agent keeps crashing</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>It stopped %n times in a row; Tarnix keeps restarting it.</source>
        <translation>
            <numerusform>It stopped %n times in a row; Tarnix keeps restarting it.</numerusform>
            <numerusform>It stopped %n times in a row; Tarnix keeps restarting it.</numerusform>
        </translation>
    </message>
    <message>
        <source>
Last message: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not receiving jobs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The network stopped sending jobs to this computer. Open Tarnix → Status for the reason.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tarnix %1 is available</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose “Update to %1…” in the Tarnix menu.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tarnix %1 is required</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tarnix is installing it now.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tarnix couldn’t update</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Couldn’t uninstall Tarnix</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Signed in to Tarnix</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This computer is linked to your account.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DesktopNotifier</name>
    <message>
        <source>Open</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>EarningsPlot</name>
    <message>
        <source>MMM d</source>
        <comment>the date format of the day ticks, as QDate::toString reads it</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Earnings (24h), last 30 days</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No earnings recorded yet — the history fills in while Tarnix runs.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FailureReason</name>
    <message>
        <source>The console can&apos;t be reached — check this computer&apos;s connection, then try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The console refused.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The console refused: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The agent failed (exit %1).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The agent reported an error: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>offline</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the console refused</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>agent error</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FlowChips</name>
    <message>
        <source>Remove %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HttpClient</name>
    <message>
        <source>redirect to %1 refused</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no complete answer within %1 s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the answer broke off before its end (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>slower than %1 bytes a second over %2 s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the answer ended after %1 of its %2 bytes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the answer gave no length, so a cut-off body could not be told from a whole one</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a header value holds a control character</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LaunchOptions</name>
    <message>
        <source>Supervises the Tarnix provider agent from the system tray, from its window
where there is no tray, or from the terminal where there is no display.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show this help and exit.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show the version and exit.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open the settings window (of the copy already running, if any).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Beside a tray icon, also print the menu here and take typed choices.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print the status and exit: 0 serving, 1 not serving, 2 error.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>With --status, print one JSON object.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A command, carried out by the running copy or else by this one (see tarnix-shell(1)).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>tarnix-shell: %1 Try &apos;tarnix-shell --help&apos;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>tarnix-shell: unknown command &apos;%1&apos;. Try &apos;tarnix-shell --help&apos;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>tarnix-shell: --json goes with --status. Try &apos;tarnix-shell --help&apos;.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LoginItem</name>
    <message>
        <source>executable path is not absolute</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>executable path holds a line break</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot create %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MachineState</name>
    <message>
        <source>Not signed in</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Updating</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Paused by you</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stopped from the console</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Paused — %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The agent keeps crashing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not receiving jobs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Provisioning a model</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Provisioning failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Idle until %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Serving</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not serving</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tarnix Shell is not running</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Updating to %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Paused — %1 (resumes %2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The agent keeps crashing (%1×)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not receiving jobs — this machine stopped responding</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Provisioning…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Provisioning… (%1 MB downloaded)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Idle until %1 (scheduled)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>⏳ Updating Tarnix…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>⏸ Paused by you</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>⏸ Stopped from the console</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>⏸ Paused — %1 (resumes %2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>⚠ Not serving — the agent keeps crashing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>⚠ Not serving — no jobs are reaching this machine</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>⏳ Provisioning a model… (not earning yet)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>⏳ Provisioning… downloading model (%1 MB)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>⚠ Provisioning failed — not serving</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>✓ Set up — idle until %1 (scheduled)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>✓ You&apos;re set up — serving and earning credits</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Next: choose “Start serving” below to begin earning</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>on battery</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>you&apos;re using %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>when plugged in or charged to %1 %</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>when plugged in</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>after %n min without input</source>
        <translation>
            <numerusform>after %n min without input</numerusform>
            <numerusform>after %n min without input</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>MainWindowController</name>
    <message>
        <source>Models</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Status</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MenuBarController</name>
    <message>
        <source>Welcome to Tarnix</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sign in with ATProto…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quit Tarnix</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Signed in as %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Earnings (24h): %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restart serving</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Tarnix… → Status for the reason</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>⚠ Not receiving jobs — this machine stopped responding</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>⚠ The agent keeps crashing (%1×)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>“%1”</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send bug report…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>○ Paused</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>○ Paused — %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resume serving</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>○ Idle — serves %1–%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>● Serving</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pause serving</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>○ Not serving</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start serving</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Tarnix…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update to %1…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>⚠ Update required (%1) — installing…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Updating to %1…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Retry update</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check for updates…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tarnix is up to date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You have the newest version.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Couldn’t check for updates</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The console could not be reached or gave no answer. Try again later.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Couldn’t resume serving</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Couldn’t pause serving</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Couldn&apos;t create a bug report</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Couldn&apos;t upload — bundle saved locally</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>We couldn&apos;t reach the console, so the diagnostic bundle was saved here instead:

%1

You can attach it to a GitHub issue or DM it to %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bug report sent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Thanks — your diagnostic bundle was uploaded.
Reference: %1

It contains crash and health telemetry only (no prompts, no API key, no signing key).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your settings couldn’t be read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tarnix started again from its default settings. The file it couldn’t read was kept here:

%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Uninstall Tarnix?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Uninstall</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tarnix was installed with the package manager, which removes the program: run %1.

Here you can deregister this machine (remove its provider record from your PDS) and remove your own Tarnix files: the ~/.tarnix state, the Python runtime, the user service and the login item. The program stays until the package is removed.

Your identity-level records (past receipts, API keys, console account) are not touched. This cannot be undone.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Deregister and remove my files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Updates come through the package manager</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tarnix was installed as a Debian package and is updated with the rest of the system, for example with %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Couldn’t uninstall Tarnix</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1.

Tarnix stays installed and this machine may still be registered. Try again once the console can be reached; the log has the details.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Applying…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Deregister and remove my files, settings and history</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Uninstall and remove settings and history</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Some settings stay</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tarnix is uninstalled, but this file couldn’t be removed:

%1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MenuModel</name>
    <message>
        <source>Tarnix — %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MetricsExporter</name>
    <message>
        <source>Tarnix didn’t write the metrics file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 was left alone: %2.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MetricsTextfile</name>
    <message>
        <source>the path is not absolute</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ModelManager</name>
    <message>
        <source>`models list` failed (exit %1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>`%1` is still running; try again when it has finished</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>`%1` gave no answer in time and was stopped</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>command failed (exit %1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>✓ %1 loaded and serving.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>✗ %1 failed to load. Tarnix runs MLX-format models only (mlx-community/… or another repo with MLX 4-bit weights); a stock PyTorch repo won&apos;t load. See this machine on %2 for details.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Added %1. First-time downloads can take a minute — watch this machine on %2 to confirm it starts serving.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>needs ~%1GB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tarnix binary not found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Added %1. The agent isn&apos;t running now; the model loads when serving starts.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ModelsView</name>
    <message>
        <source>Setting up the Python runtime… %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Retry runtime setup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Real models need a one-time Python runtime (~280MB). Until it&apos;s installed the agent serves the stub engine only.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set up real-model runtime</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Models</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Models this machine loads and advertises. Changes bounce the agent and re-publish your provider record within seconds.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Any MLX-format model works — not just the suggestions below. Tarnix runs MLX weights (mlx-community/… or another repo with MLX 4-bit weights); stock PyTorch repos won&apos;t load.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No models configured — the agent serves the stub engine only.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Give a model its own hours so it only loads (and uses RAM) part of the day. A model with no schedule is always on while the agent serves.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add a model above to schedule it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Applying… (bouncing the agent)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>mlx-community/… (any MLX-format NSID)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>recommended</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ModelsViewWidget</name>
    <message>
        <source>Active</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove this model</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Per-model schedule</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Custom hours</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Custom hours for %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Serve %1 from</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Serve %1 until</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add from catalog</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Custom model</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add custom model</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Browse MLX models at &lt;a href=&quot;%1&quot;&gt;%2&lt;/a&gt;. Find a model elsewhere? Look for an MLX (4-bit) conversion — the original PyTorch repo won&apos;t load.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PairError</name>
    <message>
        <source>the agent program is not installed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it finished without saving the session</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it could not be started (%1)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PairFlow</name>
    <message>
        <source>stopped as the application quit</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PlatformWording</name>
    <message>
        <source>Sign in to turn this computer into a provider.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Turn this computer into a verifiable compute provider — a few quick steps and you&apos;re earning credits.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>How this rig shows up to people who send it work. Defaults to your computer&apos;s name — change it so you&apos;re not sharing a host name.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>My computer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Approve this computer in your browser to finish.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pick which model this computer will serve. Larger models earn more but need more memory.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>At %1, %2GB of models are scheduled at once — more than this computer&apos;s %3GB. The agent will drop the largest until they fit; stagger their hours so they don&apos;t overlap.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Setup failed (exit %1). See the log: journalctl --user -t tarnix-shell</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This deregisters this machine (removes its provider record from your PDS) and removes the Tarnix agent, its user service, the ~/.tarnix state, the Python runtime, and this app.

Your identity-level records (past receipts, API keys, console account) are not touched. This cannot be undone.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The federable services this machine talks to — you can run your own; none is authoritative. Applying writes these into the user service and reconnects the agent.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Serving 24/7 — the agent stays connected whenever this computer is awake.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the update isn&apos;t from a trusted publisher — refusing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>this computer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>🎉 You&apos;re all set — this computer is a live Tarnix provider.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>These stay unless you remove them too: your settings and earnings history in %1. The log stays in the journal (journalctl --user -t tarnix-shell) until the journal rotates it out; it holds no credential.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 · needs ~%2GB (more than this computer)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>needs ~%1GB · fits this computer (%2GB)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>needs ~%1GB — more than this computer&apos;s %2GB</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PreferencesView</name>
    <message>
        <source>Pauses whenever %1 runs on battery and resumes %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pauses on battery at %1 % or less and resumes %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pauses as soon as you use %1 and resumes %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>Serving %1 → %2 · %n hour(s)/day</source>
        <translation>
            <numerusform>Serving %1 → %2 · %n hour/day</numerusform>
            <numerusform>Serving %1 → %2 · %n hours/day</numerusform>
        </translation>
    </message>
    <message>
        <source>Animate the tray icon</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Applying…</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PreferencesWidget</name>
    <message>
        <source>Applied — agent restarted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Renamed — agent restarted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Apply &amp; restart agent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This machine</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Machine name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rename &amp; restart agent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>How this machine appears to requesters. Leave blank to use the system hostname.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Network</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Console URL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Advisor URL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Schedule</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Only serve during set hours</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>From</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Serve from</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>To</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Serve until</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Outside this window the agent disconnects and frees its inference engine.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pause automatically</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pause while on battery</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> %</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pause at charge</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resume at charge</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pause at</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resume at</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pause while I&apos;m using %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> min</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resume after minutes without input</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resume after</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>without input</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Startup and tray</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start Tarnix when I log in</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ServingStatus</name>
    <message>
        <source>It stopped answering readiness checks — trying to self-right.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It took a job and went quiet — trying to self-right.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recovery requested — restarting the inference engine.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SettingKeys</name>
    <message>
        <source>unknown setting %1; one of: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 takes true or false</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 takes a whole number from %2 to %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the settings file could not be written</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SettingsWindowController</name>
    <message>
        <source>Tarnix Settings</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>StatusCommand</name>
    <message>
        <source>the running Tarnix Shell did not answer the status request</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the running Tarnix Shell did not answer the status request within %1 s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the running Tarnix Shell sent an unreadable status</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>StatusReport</name>
    <message>
        <source>unknown</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Signed in as:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(not signed in)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Serving:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>yes — %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no — %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last agent error:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Earnings (24h):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Balance:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Models:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(none)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>App version:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Agent version:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tarnix Shell:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not running</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1. %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>StatusRows</name>
    <message>
        <source>Not signed in.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Handle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DID</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>API</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>State</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Trust level</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Attestation expires</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Balance</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Earnings (24h)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>App</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Agent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Identity</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Serving</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Credits</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>hardware-attested</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>self-attested</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>StatusTab</name>
    <message>
        <source>View my profile on console</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Setup guide…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sign out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Agent log…</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SystemdServiceRemoval</name>
    <message>
        <source>cannot remove %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TerminalWelcome</name>
    <message>
        <source>tarnix: sign in: open %1 and enter code %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>tarnix: sign in: open %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>tarnix: signed in as %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>tarnix: sign-in failed: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>tarnix: runtime: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>tarnix: runtime failed: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>tarnix: runtime installed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>tarnix: type a number from 1 to %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Installing the runtime…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>tarnix: the steps changed since they were printed, so %1 was not taken: choose again</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TextPresenter</name>
    <message>
        <source> (Return)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>tarnix: type a number or a word in brackets from the menu, or a command such as “models list”</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>tarnix: the menu changed since it was printed, so %1 was not taken: choose again from this one</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Uninstaller</name>
    <message>
        <source>the uninstall script is larger than %1 bytes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>couldn&apos;t download the uninstall script (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the console answered HTTP %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the console URL is not valid</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>couldn&apos;t save the uninstall script (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>couldn&apos;t start the uninstall script (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the uninstall script was stopped as the application quit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the uninstall script did not finish within %1 s and was stopped</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the uninstall script was killed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the uninstall script failed with exit status %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>couldn&apos;t remove the login item (%1)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UpdateControl</name>
    <message>
        <source>Update to %1…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update required (%1) — installing…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Updating to %1…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Retry update</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check for updates…</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Updater</name>
    <message>
        <source>download failed (HTTP %1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>could not unzip the update</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the update isn&apos;t validly signed — refusing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>could not launch the install helper</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the update is larger than the size limit — refusing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the update is signed for another application — refusing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the update&apos;s signed version %1 is not newer than the running %2 — refusing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update failed: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>updates come through the package manager</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>VenvBootstrapper</name>
    <message>
        <source>Starting…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Setup script missing from the app bundle.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>WelcomeView</name>
    <message>
        <source>the console</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sign in with ATProto</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Waiting for approval…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Signing in…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sign in</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Signed in as %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connect your ATProto identity to pair this machine.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose a model</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>Serving %n model(s). Add more or pick a bigger one any time.</source>
        <translation>
            <numerusform>Serving %n model. Add more or pick a bigger one any time.</numerusform>
            <numerusform>Serving %n models. Add more or pick a bigger one any time.</numerusform>
        </translation>
    </message>
    <message>
        <source>Set up the runtime</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Python runtime installed — real models can run.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Real models need a one-time Python runtime (~280 MB). We&apos;ll install it for you.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start serving</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add another model</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 · needs ~%2GB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Installing… %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Starting…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Done</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do this later</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Welcome to Tarnix</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name this machine</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open approval page</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Couldn’t open a browser here. Open this link on any device and enter the code:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy link</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Manage all models…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Retry runtime setup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Install the runtime (~280 MB)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove this model</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Serving — answering requests and earning credits.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ready to serve as soon as the runtime finishes installing.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your model needs the runtime — retry its setup above, then serve.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stopped from the console — resume serving from the Tarnix menu.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set up — paused (%1); serving resumes %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Provisioning a model… (not earning yet)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Provisioning… downloading model (%1 MB) — not earning yet.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Provisioning failed — not serving. The Status tab shows why.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set up — idle until %1 (scheduled).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connect to the network and begin earning credits.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Paused by you — resume serving from the Tarnix menu.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Couldn&apos;t finish pairing. %1 Click “Sign in with ATProto” to try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sign-in didn’t finish (%1) — open Tarnix to retry.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>WelcomeWindowController</name>
    <message>
        <source>Didn&apos;t open? Visit &lt;b&gt;%1&lt;/b&gt; and enter code &lt;b&gt;&lt;span style=&quot;font-family: monospace; font-size: large&quot;&gt;%2&lt;/span&gt;&lt;/b&gt;</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
