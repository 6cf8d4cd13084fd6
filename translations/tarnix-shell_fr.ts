<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>AboutTab</name>
    <message>
        <source>Software</source>
        <translation>Logiciel</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Something wrong?</source>
        <translation>Un problème&#x202f;?</translation>
    </message>
    <message>
        <source>Send bug report…</source>
        <translation>Envoyer un rapport de bug…</translation>
    </message>
    <message>
        <source>Sends crash + health telemetry only — no prompts, no API key, no signing key.</source>
        <translation>N’envoie que la télémétrie de plantage et d’état — aucun prompt, aucune clé d’API, aucune clé de signature.</translation>
    </message>
    <message>
        <source>Uninstall Tarnix…</source>
        <translation>Désinstaller Tarnix…</translation>
    </message>
</context>
<context>
    <name>AgentCommand</name>
    <message>
        <source>the application quit</source>
        <translation>l’application a été quittée</translation>
    </message>
</context>
<context>
    <name>AgentLogView</name>
    <message>
        <source>%1 of %2</source>
        <translation>%1 sur %2</translation>
    </message>
    <message>
        <source>Agent log</source>
        <translation>Journal de l’agent</translation>
    </message>
    <message>
        <source>The agent has written nothing to its log yet.</source>
        <translation>L’agent n’a encore rien écrit dans son journal.</translation>
    </message>
    <message>
        <source>No line matches “%1”.</source>
        <translation>Aucune ligne ne correspond à «&#x202f;%1&#x202f;».</translation>
    </message>
    <message numerus="yes">
        <source>%n line(s)</source>
        <translation>
            <numerusform>%n ligne</numerusform>
            <numerusform>%n lignes</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>AgentLogWindow</name>
    <message>
        <source>Search</source>
        <translation>Rechercher</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copier</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Actualiser</translation>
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
            <numerusform>%1 crédit</numerusform>
            <numerusform>%1 crédits</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>AppendFile</name>
    <message>
        <source>not a regular file</source>
        <translation>ce n’est pas un fichier ordinaire</translation>
    </message>
    <message>
        <source>%1, and the part written stays: %2</source>
        <translation>%1, et la partie écrite reste&#x202f;: %2</translation>
    </message>
</context>
<context>
    <name>AtomicFile</name>
    <message>
        <source>its folder is writable by anyone and not sticky</source>
        <translation>son dossier est modifiable par tous et n’est pas «&#x202f;sticky&#x202f;»</translation>
    </message>
    <message>
        <source>it belongs to user %1 and its folder is sticky and not ours</source>
        <translation>il appartient à l’utilisateur %1, et son dossier est «&#x202f;sticky&#x202f;» et ne nous appartient pas</translation>
    </message>
    <message>
        <source>cannot create a file beside it</source>
        <translation>impossible de créer un fichier à côté</translation>
    </message>
    <message>
        <source>cannot keep its permissions</source>
        <translation>impossible de conserver ses permissions</translation>
    </message>
    <message>
        <source>cannot be written whole</source>
        <translation>impossible de l’écrire en entier</translation>
    </message>
    <message>
        <source>cannot reach the disk</source>
        <translation>impossible de l’écrire sur le disque</translation>
    </message>
    <message>
        <source>cannot be closed</source>
        <translation>impossible de le fermer</translation>
    </message>
    <message>
        <source>cannot take its name</source>
        <translation>impossible de lui donner son nom</translation>
    </message>
    <message>
        <source>it is a link that names no file</source>
        <translation>c’est un lien qui ne désigne aucun fichier</translation>
    </message>
    <message>
        <source>it names a folder</source>
        <translation>il désigne un dossier</translation>
    </message>
    <message>
        <source>its folder cannot be opened</source>
        <translation>son dossier ne peut pas être ouvert</translation>
    </message>
    <message>
        <source>its folder cannot be read</source>
        <translation>son dossier ne peut pas être lu</translation>
    </message>
    <message>
        <source>it cannot be read</source>
        <translation>il ne peut pas être lu</translation>
    </message>
    <message>
        <source>it is a link</source>
        <translation>c’est un lien</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>ce n’est pas un fichier ordinaire</translation>
    </message>
</context>
<context>
    <name>BugReport</name>
    <message>
        <source>The Tarnix agent binary wasn&apos;t found. Try reinstalling.</source>
        <translation>Le programme de l’agent Tarnix est introuvable. Essayez de réinstaller Tarnix.</translation>
    </message>
    <message>
        <source>The Tarnix agent couldn&apos;t be started (%1). Try reinstalling.</source>
        <translation>L’agent Tarnix n’a pas pu être démarré (%1). Essayez de réinstaller Tarnix.</translation>
    </message>
    <message>
        <source>A diagnostic is already running. Try again when it has finished.</source>
        <translation>Un diagnostic est déjà en cours. Réessayez lorsqu’il sera terminé.</translation>
    </message>
    <message>
        <source>The agent&apos;s diagnostic gave no answer within %1 s and was stopped.</source>
        <translation>Le diagnostic de l’agent n’a pas répondu en %1 s et a été arrêté.</translation>
    </message>
    <message>
        <source>The agent&apos;s diagnostic failed with exit status %1.</source>
        <translation>Le diagnostic de l’agent a échoué avec le code de sortie %1.</translation>
    </message>
    <message>
        <source>The agent&apos;s diagnostic stopped abnormally (crashed or was killed).</source>
        <translation>Le diagnostic de l’agent s’est arrêté anormalement (plantage ou arrêt forcé).</translation>
    </message>
    <message>
        <source>The agent&apos;s diagnostic finished without naming a bundle.</source>
        <translation>Le diagnostic de l’agent s’est terminé sans indiquer d’archive.</translation>
    </message>
    <message>
        <source>The agent&apos;s diagnostic printed something that is not a file path.</source>
        <translation>Le diagnostic de l’agent a affiché autre chose qu’un chemin de fichier.</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>tarnix-shell: the running Tarnix Shell did not carry out the command</source>
        <translation>tarnix-shell: le Tarnix Shell en cours d’exécution n’a pas mené la commande à bien</translation>
    </message>
</context>
<context>
    <name>ControlCommand</name>
    <message>
        <source>unknown option %1 for %2</source>
        <translation>option inconnue %1 pour %2</translation>
    </message>
    <message>
        <source>usage: tarnix-shell %1</source>
        <translation>usage&#x202f;: tarnix-shell %1</translation>
    </message>
    <message>
        <source>no command given</source>
        <translation>aucune commande indiquée</translation>
    </message>
    <message>
        <source>usage: tarnix-shell models list|add ID|remove ID|hours ID FROM TO</source>
        <translation>usage&#x202f;: tarnix-shell models list|add ID|remove ID|hours ID DE À</translation>
    </message>
    <message>
        <source>unknown command %1</source>
        <translation>commande inconnue %1</translation>
    </message>
</context>
<context>
    <name>ControlService</name>
    <message>
        <source>tarnix: commands: status, pause, resume, restart, models list, models add ID, models remove ID, models hours ID FROM TO|always, get KEY, set KEY VALUE, sign-in, sign-out, profile, update [--check], bug-report, uninstall</source>
        <translation>tarnix: commandes&#x202f;: status, pause, resume, restart, models list, models add ID, models remove ID, models hours ID DE À|always, get CLÉ, set CLÉ VALEUR, sign-in, sign-out, profile, update [--check], bug-report, uninstall</translation>
    </message>
</context>
<context>
    <name>ControlSurface</name>
    <message>
        <source>Not signed in: run “tarnix-shell sign-in” first</source>
        <translation>Non connecté&#x202f;: exécutez d’abord «&#x202f;tarnix-shell sign-in&#x202f;»</translation>
    </message>
    <message>
        <source>Tarnix Shell is not running here, and the agent runs as its child: start Tarnix Shell first</source>
        <translation>Tarnix Shell n’est pas lancé ici, et l’agent tourne comme son processus enfant&#x202f;: lancez d’abord Tarnix Shell</translation>
    </message>
    <message>
        <source>unknown setting %1; one of: %2</source>
        <translation>réglage inconnu %1&#x202f;; au choix&#x202f;: %2</translation>
    </message>
    <message>
        <source>uninstall removes Tarnix from this machine: confirm with “tarnix-shell uninstall --yes”</source>
        <translation>uninstall supprime Tarnix de cette machine&#x202f;: confirmez avec «&#x202f;tarnix-shell uninstall --yes&#x202f;»</translation>
    </message>
    <message>
        <source>Tarnix was removed</source>
        <translation>Tarnix a été supprimé</translation>
    </message>
    <message>
        <source>a model needs its NSID</source>
        <translation>un modèle a besoin de son NSID</translation>
    </message>
    <message>
        <source>hours are FROM and TO, two different whole hours from 0 to 23, or “always”</source>
        <translation>les heures sont DE et À, deux heures entières différentes de 0 à 23, ou «&#x202f;always&#x202f;»</translation>
    </message>
    <message>
        <source>%1: always on while the agent serves</source>
        <translation>%1&#x202f;: toujours actif tant que l’agent sert</translation>
    </message>
    <message>
        <source>%1: from %2 to %3</source>
        <translation>%1&#x202f;: de %2 à %3</translation>
    </message>
    <message>
        <source>Signed in as %1</source>
        <translation>Connecté en tant que %1</translation>
    </message>
    <message>
        <source>Open %1 to approve this machine</source>
        <translation>Ouvrez %1 pour approuver cette machine</translation>
    </message>
    <message>
        <source>Open %1 and enter the code %2</source>
        <translation>Ouvrez %1 et saisissez le code %2</translation>
    </message>
    <message>
        <source>Sign-in failed: %1</source>
        <translation>Échec de la connexion&#x202f;: %1</translation>
    </message>
    <message>
        <source>Couldn’t check for updates</source>
        <translation>Impossible de rechercher des mises à jour</translation>
    </message>
    <message>
        <source>Tarnix is up to date</source>
        <translation>Tarnix est à jour</translation>
    </message>
    <message>
        <source>Update to %1 is available</source>
        <translation>La mise à jour vers %1 est disponible</translation>
    </message>
    <message>
        <source>Updating to %1…</source>
        <translation>Mise à jour vers %1…</translation>
    </message>
</context>
<context>
    <name>DesktopNotices</name>
    <message>
        <source>The Tarnix agent keeps crashing</source>
        <translation>L’agent Tarnix plante sans cesse</translation>
    </message>
    <message numerus="yes">
        <source>It stopped %n times in a row; Tarnix keeps restarting it.</source>
        <translation>
            <numerusform>Il s’est arrêté %n fois de suite&#x202f;; Tarnix continue de le redémarrer.</numerusform>
            <numerusform>Il s’est arrêté %n fois de suite&#x202f;; Tarnix continue de le redémarrer.</numerusform>
        </translation>
    </message>
    <message>
        <source>
Last message: %1</source>
        <translation>
Dernier message&#x202f;: %1</translation>
    </message>
    <message>
        <source>Not receiving jobs</source>
        <translation>Aucune tâche reçue</translation>
    </message>
    <message>
        <source>The network stopped sending jobs to this computer. Open Tarnix → Status for the reason.</source>
        <translation>Le réseau n’envoie plus de tâches à cet ordinateur. Ouvrez Tarnix → État pour en connaître la raison.</translation>
    </message>
    <message>
        <source>Tarnix %1 is available</source>
        <translation>Tarnix %1 est disponible</translation>
    </message>
    <message>
        <source>Choose “Update to %1…” in the Tarnix menu.</source>
        <translation>Choisissez «&#x202f;Mettre à jour vers %1…&#x202f;» dans le menu Tarnix.</translation>
    </message>
    <message>
        <source>Tarnix %1 is required</source>
        <translation>Tarnix %1 est requis</translation>
    </message>
    <message>
        <source>Tarnix is installing it now.</source>
        <translation>Tarnix l’installe maintenant.</translation>
    </message>
    <message>
        <source>Tarnix couldn’t update</source>
        <translation>Tarnix n’a pas pu être mis à jour</translation>
    </message>
    <message>
        <source>Couldn’t uninstall Tarnix</source>
        <translation>Impossible de désinstaller Tarnix</translation>
    </message>
    <message>
        <source>Signed in to Tarnix</source>
        <translation>Connecté à Tarnix</translation>
    </message>
    <message>
        <source>This computer is linked to your account.</source>
        <translation>Cet ordinateur est associé à votre compte.</translation>
    </message>
</context>
<context>
    <name>DesktopNotifier</name>
    <message>
        <source>Open</source>
        <translation>Ouvrir</translation>
    </message>
</context>
<context>
    <name>EarningsPlot</name>
    <message>
        <source>MMM d</source>
        <comment>the date format of the day ticks, as QDate::toString reads it</comment>
        <translation>d MMM</translation>
    </message>
    <message>
        <source>Earnings (24h), last 30 days</source>
        <translation>Gains (24 h), 30 derniers jours</translation>
    </message>
    <message>
        <source>No earnings recorded yet — the history fills in while Tarnix runs.</source>
        <translation>Aucun gain enregistré pour l’instant — l’historique se remplit pendant que Tarnix tourne.</translation>
    </message>
</context>
<context>
    <name>FailureReason</name>
    <message>
        <source>The console can&apos;t be reached — check this computer&apos;s connection, then try again.</source>
        <translation>La console est injoignable — vérifiez la connexion de cet ordinateur, puis réessayez.</translation>
    </message>
    <message>
        <source>The console refused.</source>
        <translation>La console a refusé.</translation>
    </message>
    <message>
        <source>The console refused: %1</source>
        <translation>La console a refusé&#x202f;: %1</translation>
    </message>
    <message>
        <source>The agent failed (exit %1).</source>
        <translation>L’agent a échoué (code de sortie %1).</translation>
    </message>
    <message>
        <source>The agent reported an error: %1</source>
        <translation>L’agent a signalé une erreur&#x202f;: %1</translation>
    </message>
    <message>
        <source>offline</source>
        <translation>hors ligne</translation>
    </message>
    <message>
        <source>the console refused</source>
        <translation>la console a refusé</translation>
    </message>
    <message>
        <source>agent error</source>
        <translation>erreur de l’agent</translation>
    </message>
</context>
<context>
    <name>FlowChips</name>
    <message>
        <source>Remove %1</source>
        <translation>Retirer %1</translation>
    </message>
</context>
<context>
    <name>HttpClient</name>
    <message>
        <source>redirect to %1 refused</source>
        <translation>redirection vers %1 refusée</translation>
    </message>
    <message>
        <source>no complete answer within %1 s</source>
        <translation>aucune réponse complète en %1 s</translation>
    </message>
    <message>
        <source>the answer broke off before its end (%1)</source>
        <translation>la réponse s’est interrompue avant la fin (%1)</translation>
    </message>
    <message>
        <source>slower than %1 bytes a second over %2 s</source>
        <translation>plus lent que %1 octets par seconde pendant %2 s</translation>
    </message>
    <message>
        <source>the answer ended after %1 of its %2 bytes</source>
        <translation>la réponse s’est arrêtée après %1 de ses %2 octets</translation>
    </message>
    <message>
        <source>the answer gave no length, so a cut-off body could not be told from a whole one</source>
        <translation>la réponse n’indiquait pas de longueur&#x202f;: impossible de distinguer un contenu tronqué d’un contenu complet</translation>
    </message>
    <message>
        <source>a header value holds a control character</source>
        <translation>une valeur d’en-tête contient un caractère de contrôle</translation>
    </message>
</context>
<context>
    <name>LaunchOptions</name>
    <message>
        <source>Supervises the Tarnix provider agent from the system tray, from its window
where there is no tray, or from the terminal where there is no display.</source>
        <translation>Supervise l’agent fournisseur Tarnix depuis la zone de notification, depuis sa
fenêtre s’il n’y a pas de zone de notification, ou depuis le terminal s’il n’y
a pas d’affichage.</translation>
    </message>
    <message>
        <source>Show this help and exit.</source>
        <translation>Afficher cette aide et quitter.</translation>
    </message>
    <message>
        <source>Show the version and exit.</source>
        <translation>Afficher la version et quitter.</translation>
    </message>
    <message>
        <source>Open the settings window (of the copy already running, if any).</source>
        <translation>Ouvrir la fenêtre des paramètres (celle de l’instance déjà lancée, s’il y en a une).</translation>
    </message>
    <message>
        <source>Beside a tray icon, also print the menu here and take typed choices.</source>
        <translation>À côté de l’icône de notification, afficher aussi le menu ici et accepter les choix saisis.</translation>
    </message>
    <message>
        <source>Print the status and exit: 0 serving, 1 not serving, 2 error.</source>
        <translation>Afficher l’état et quitter&#x202f;: 0 en service, 1 service arrêté, 2 erreur.</translation>
    </message>
    <message>
        <source>With --status, print one JSON object.</source>
        <translation>Avec --status, afficher un seul objet JSON.</translation>
    </message>
    <message>
        <source>A command, carried out by the running copy or else by this one (see tarnix-shell(1)).</source>
        <translation>Une commande, exécutée par l’instance en cours ou, à défaut, par celle-ci (voir tarnix-shell(1)).</translation>
    </message>
    <message>
        <source>tarnix-shell: %1 Try &apos;tarnix-shell --help&apos;.</source>
        <translation>tarnix-shell&#x202f;: %1 Essayez «&#x202f;tarnix-shell --help&#x202f;».</translation>
    </message>
    <message>
        <source>tarnix-shell: unknown command &apos;%1&apos;. Try &apos;tarnix-shell --help&apos;.</source>
        <translation>tarnix-shell&#x202f;: commande inconnue «&#x202f;%1&#x202f;». Essayez «&#x202f;tarnix-shell --help&#x202f;».</translation>
    </message>
    <message>
        <source>tarnix-shell: --json goes with --status. Try &apos;tarnix-shell --help&apos;.</source>
        <translation>tarnix-shell&#x202f;: --json ne s’emploie qu’avec --status. Essayez «&#x202f;tarnix-shell --help&#x202f;».</translation>
    </message>
</context>
<context>
    <name>LoginItem</name>
    <message>
        <source>executable path is not absolute</source>
        <translation>le chemin du programme n’est pas absolu</translation>
    </message>
    <message>
        <source>executable path holds a line break</source>
        <translation>le chemin du programme contient un saut de ligne</translation>
    </message>
    <message>
        <source>cannot create %1</source>
        <translation>impossible de créer %1</translation>
    </message>
</context>
<context>
    <name>MachineState</name>
    <message>
        <source>Not signed in</source>
        <translation>Non connecté</translation>
    </message>
    <message>
        <source>Updating</source>
        <translation>Mise à jour</translation>
    </message>
    <message>
        <source>Paused by you</source>
        <translation>Mis en pause par vous</translation>
    </message>
    <message>
        <source>Stopped from the console</source>
        <translation>Arrêté depuis la console</translation>
    </message>
    <message>
        <source>Paused — %1</source>
        <translation>En pause — %1</translation>
    </message>
    <message>
        <source>The agent keeps crashing</source>
        <translation>L’agent plante sans cesse</translation>
    </message>
    <message>
        <source>Not receiving jobs</source>
        <translation>Aucune tâche reçue</translation>
    </message>
    <message>
        <source>Provisioning a model</source>
        <translation>Préparation d’un modèle</translation>
    </message>
    <message>
        <source>Provisioning failed</source>
        <translation>Échec de la préparation</translation>
    </message>
    <message>
        <source>Idle until %1</source>
        <translation>Inactif jusqu’à %1</translation>
    </message>
    <message>
        <source>Serving</source>
        <translation>En service</translation>
    </message>
    <message>
        <source>Not serving</source>
        <translation>Service arrêté</translation>
    </message>
    <message>
        <source>Tarnix Shell is not running</source>
        <translation>Tarnix Shell n’est pas lancé</translation>
    </message>
    <message>
        <source>Updating to %1</source>
        <translation>Mise à jour vers %1</translation>
    </message>
    <message>
        <source>Paused — %1 (resumes %2)</source>
        <translation>En pause — %1 (reprise %2)</translation>
    </message>
    <message>
        <source>The agent keeps crashing (%1×)</source>
        <translation>L’agent plante sans cesse (%1×)</translation>
    </message>
    <message>
        <source>Not receiving jobs — this machine stopped responding</source>
        <translation>Aucune tâche reçue — cette machine ne répond plus</translation>
    </message>
    <message>
        <source>Provisioning…</source>
        <translation>Préparation…</translation>
    </message>
    <message>
        <source>Provisioning… (%1 MB downloaded)</source>
        <translation>Préparation… (%1 Mo téléchargés)</translation>
    </message>
    <message>
        <source>Idle until %1 (scheduled)</source>
        <translation>Inactif jusqu’à %1 (programmé)</translation>
    </message>
    <message>
        <source>⏳ Updating Tarnix…</source>
        <translation>⏳ Mise à jour de Tarnix…</translation>
    </message>
    <message>
        <source>⏸ Paused by you</source>
        <translation>⏸ Mis en pause par vous</translation>
    </message>
    <message>
        <source>⏸ Stopped from the console</source>
        <translation>⏸ Arrêté depuis la console</translation>
    </message>
    <message>
        <source>⏸ Paused — %1 (resumes %2)</source>
        <translation>⏸ En pause — %1 (reprise %2)</translation>
    </message>
    <message>
        <source>⚠ Not serving — the agent keeps crashing</source>
        <translation>⚠ Service arrêté — l’agent plante sans cesse</translation>
    </message>
    <message>
        <source>⚠ Not serving — no jobs are reaching this machine</source>
        <translation>⚠ Service arrêté — aucune tâche n’arrive à cette machine</translation>
    </message>
    <message>
        <source>⏳ Provisioning a model… (not earning yet)</source>
        <translation>⏳ Préparation d’un modèle… (pas encore de gains)</translation>
    </message>
    <message>
        <source>⏳ Provisioning… downloading model (%1 MB)</source>
        <translation>⏳ Préparation… téléchargement du modèle (%1 Mo)</translation>
    </message>
    <message>
        <source>⚠ Provisioning failed — not serving</source>
        <translation>⚠ Échec de la préparation — service arrêté</translation>
    </message>
    <message>
        <source>✓ Set up — idle until %1 (scheduled)</source>
        <translation>✓ Configuré — inactif jusqu’à %1 (programmé)</translation>
    </message>
    <message>
        <source>✓ You&apos;re set up — serving and earning credits</source>
        <translation>✓ Tout est prêt — en service, vous gagnez des crédits</translation>
    </message>
    <message>
        <source>Next: choose “Start serving” below to begin earning</source>
        <translation>Étape suivante&#x202f;: choisissez «&#x202f;Démarrer le service&#x202f;» ci-dessous pour commencer à gagner des crédits</translation>
    </message>
    <message>
        <source>on battery</source>
        <translation>sur batterie</translation>
    </message>
    <message>
        <source>you&apos;re using %1</source>
        <translation>vous utilisez %1</translation>
    </message>
    <message>
        <source>when plugged in or charged to %1 %</source>
        <translation>sur secteur ou à %1&#x202f;% de charge</translation>
    </message>
    <message>
        <source>when plugged in</source>
        <translation>sur secteur</translation>
    </message>
    <message numerus="yes">
        <source>after %n min without input</source>
        <translation>
            <numerusform>après %n min sans activité</numerusform>
            <numerusform>après %n min sans activité</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>MainWindowController</name>
    <message>
        <source>Models</source>
        <translation>Modèles</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>État</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Paramètres</translation>
    </message>
    <message>
        <source>About</source>
        <translation>À propos</translation>
    </message>
</context>
<context>
    <name>MenuBarController</name>
    <message>
        <source>Welcome to Tarnix</source>
        <translation>Bienvenue dans Tarnix</translation>
    </message>
    <message>
        <source>Sign in with ATProto…</source>
        <translation>Se connecter avec ATProto…</translation>
    </message>
    <message>
        <source>Quit Tarnix</source>
        <translation>Quitter Tarnix</translation>
    </message>
    <message>
        <source>Signed in as %1</source>
        <translation>Connecté en tant que %1</translation>
    </message>
    <message>
        <source>Earnings (24h): %1</source>
        <translation>Gains (24 h)&#x202f;: %1</translation>
    </message>
    <message>
        <source>Restart serving</source>
        <translation>Redémarrer le service</translation>
    </message>
    <message>
        <source>Open Tarnix… → Status for the reason</source>
        <translation>Motif&#x202f;: «&#x202f;Ouvrir Tarnix…&#x202f;» → État</translation>
    </message>
    <message>
        <source>⚠ Not receiving jobs — this machine stopped responding</source>
        <translation>⚠ Aucune tâche reçue — cette machine ne répond plus</translation>
    </message>
    <message>
        <source>⚠ The agent keeps crashing (%1×)</source>
        <translation>⚠ L’agent plante sans cesse (%1×)</translation>
    </message>
    <message>
        <source>“%1”</source>
        <translation>«&#x202f;%1&#x202f;»</translation>
    </message>
    <message>
        <source>Send bug report…</source>
        <translation>Envoyer un rapport de bug…</translation>
    </message>
    <message>
        <source>○ Paused</source>
        <translation>○ En pause</translation>
    </message>
    <message>
        <source>○ Paused — %1</source>
        <translation>○ En pause — %1</translation>
    </message>
    <message>
        <source>Resume serving</source>
        <translation>Reprendre le service</translation>
    </message>
    <message>
        <source>○ Idle — serves %1–%2</source>
        <translation>○ Inactif — en service de %1 à %2</translation>
    </message>
    <message>
        <source>● Serving</source>
        <translation>● En service</translation>
    </message>
    <message>
        <source>Pause serving</source>
        <translation>Mettre le service en pause</translation>
    </message>
    <message>
        <source>○ Not serving</source>
        <translation>○ Service arrêté</translation>
    </message>
    <message>
        <source>Start serving</source>
        <translation>Démarrer le service</translation>
    </message>
    <message>
        <source>Open Tarnix…</source>
        <translation>Ouvrir Tarnix…</translation>
    </message>
    <message>
        <source>Update to %1…</source>
        <translation>Mettre à jour vers %1…</translation>
    </message>
    <message>
        <source>⚠ Update required (%1) — installing…</source>
        <translation>⚠ Mise à jour requise (%1) — installation…</translation>
    </message>
    <message>
        <source>Updating to %1…</source>
        <translation>Mise à jour vers %1…</translation>
    </message>
    <message>
        <source>Retry update</source>
        <translation>Réessayer la mise à jour</translation>
    </message>
    <message>
        <source>Check for updates…</source>
        <translation>Rechercher des mises à jour…</translation>
    </message>
    <message>
        <source>Tarnix is up to date</source>
        <translation>Tarnix est à jour</translation>
    </message>
    <message>
        <source>You have the newest version.</source>
        <translation>Vous avez la version la plus récente.</translation>
    </message>
    <message>
        <source>Couldn’t check for updates</source>
        <translation>Impossible de rechercher des mises à jour</translation>
    </message>
    <message>
        <source>The console could not be reached or gave no answer. Try again later.</source>
        <translation>La console est injoignable ou n’a pas répondu. Réessayez plus tard.</translation>
    </message>
    <message>
        <source>Couldn’t resume serving</source>
        <translation>Impossible de reprendre le service</translation>
    </message>
    <message>
        <source>Couldn’t pause serving</source>
        <translation>Impossible de mettre le service en pause</translation>
    </message>
    <message>
        <source>Couldn&apos;t create a bug report</source>
        <translation>Impossible de créer un rapport de bug</translation>
    </message>
    <message>
        <source>Couldn&apos;t upload — bundle saved locally</source>
        <translation>Envoi impossible — archive enregistrée localement</translation>
    </message>
    <message>
        <source>We couldn&apos;t reach the console, so the diagnostic bundle was saved here instead:

%1

You can attach it to a GitHub issue or DM it to %2.</source>
        <translation>La console était injoignable&#x202f;; l’archive de diagnostic a donc été enregistrée ici&#x202f;:

%1

Vous pouvez la joindre à un ticket GitHub ou l’envoyer en message privé à %2.</translation>
    </message>
    <message>
        <source>Bug report sent</source>
        <translation>Rapport de bug envoyé</translation>
    </message>
    <message>
        <source>Thanks — your diagnostic bundle was uploaded.
Reference: %1

It contains crash and health telemetry only (no prompts, no API key, no signing key).</source>
        <translation>Merci — votre archive de diagnostic a été envoyée.
Référence&#x202f;: %1

Elle ne contient que la télémétrie de plantage et d’état (aucun prompt, aucune clé d’API, aucune clé de signature).</translation>
    </message>
    <message>
        <source>Your settings couldn’t be read</source>
        <translation>Impossible de lire vos paramètres</translation>
    </message>
    <message>
        <source>Tarnix started again from its default settings. The file it couldn’t read was kept here:

%1</source>
        <translation>Tarnix a redémarré avec ses paramètres par défaut. Le fichier illisible a été conservé ici&#x202f;:

%1</translation>
    </message>
    <message>
        <source>Uninstall Tarnix?</source>
        <translation>Désinstaller Tarnix&#x202f;?</translation>
    </message>
    <message>
        <source>Uninstall</source>
        <translation>Désinstaller</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Tarnix was installed with the package manager, which removes the program: run %1.

Here you can deregister this machine (remove its provider record from your PDS) and remove your own Tarnix files: the ~/.tarnix state, the Python runtime, the user service and the login item. The program stays until the package is removed.

Your identity-level records (past receipts, API keys, console account) are not touched. This cannot be undone.</source>
        <translation>Tarnix a été installé avec le gestionnaire de paquets, qui supprime le programme&#x202f;: exécutez %1.

Ici, vous pouvez désinscrire cette machine (retirer son enregistrement de fournisseur de votre PDS) et supprimer vos propres fichiers Tarnix&#x202f;: l’état ~/.tarnix, l’environnement Python, le service utilisateur et le lancement à la connexion. Le programme reste en place jusqu’à la suppression du paquet.

Vos enregistrements liés à votre identité (reçus passés, clés d’API, compte de la console) ne sont pas touchés. Cette action est irréversible.</translation>
    </message>
    <message>
        <source>Deregister and remove my files</source>
        <translation>Désinscrire et supprimer mes fichiers</translation>
    </message>
    <message>
        <source>Updates come through the package manager</source>
        <translation>Les mises à jour passent par le gestionnaire de paquets</translation>
    </message>
    <message>
        <source>Tarnix was installed as a Debian package and is updated with the rest of the system, for example with %1.</source>
        <translation>Tarnix a été installé en tant que paquet Debian et se met à jour avec le reste du système, par exemple avec %1.</translation>
    </message>
    <message>
        <source>Couldn’t uninstall Tarnix</source>
        <translation>Impossible de désinstaller Tarnix</translation>
    </message>
    <message>
        <source>%1.

Tarnix stays installed and this machine may still be registered. Try again once the console can be reached; the log has the details.</source>
        <translation>%1.

Tarnix reste installé et cette machine est peut-être encore inscrite. Réessayez lorsque la console sera joignable&#x202f;; le journal contient les détails.</translation>
    </message>
    <message>
        <source>Applying…</source>
        <translation>Application…</translation>
    </message>
    <message>
        <source>Deregister and remove my files, settings and history</source>
        <translation>Désinscrire et supprimer mes fichiers, paramètres et historique</translation>
    </message>
    <message>
        <source>Uninstall and remove settings and history</source>
        <translation>Désinstaller et supprimer les paramètres et l’historique</translation>
    </message>
    <message>
        <source>Some settings stay</source>
        <translation>Certains paramètres restent</translation>
    </message>
    <message>
        <source>Tarnix is uninstalled, but this file couldn’t be removed:

%1</source>
        <translation>Tarnix est désinstallé, mais ce fichier n’a pas pu être supprimé&#x202f;:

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
        <translation>Tarnix n’a pas écrit le fichier de métriques</translation>
    </message>
    <message>
        <source>%1 was left alone: %2.</source>
        <translation>%1 n’a pas été modifié&#x202f;: %2.</translation>
    </message>
</context>
<context>
    <name>MetricsTextfile</name>
    <message>
        <source>the path is not absolute</source>
        <translation>le chemin n’est pas absolu</translation>
    </message>
</context>
<context>
    <name>ModelManager</name>
    <message>
        <source>`models list` failed (exit %1)</source>
        <translation>`models list` a échoué (code de sortie %1)</translation>
    </message>
    <message>
        <source>`%1` is still running; try again when it has finished</source>
        <translation>`%1` est toujours en cours&#x202f;; réessayez lorsqu’il sera terminé</translation>
    </message>
    <message>
        <source>`%1` gave no answer in time and was stopped</source>
        <translation>`%1` n’a pas répondu à temps et a été arrêté</translation>
    </message>
    <message>
        <source>command failed (exit %1)</source>
        <translation>la commande a échoué (code de sortie %1)</translation>
    </message>
    <message>
        <source>✓ %1 loaded and serving.</source>
        <translation>✓ %1 est chargé et en service.</translation>
    </message>
    <message>
        <source>✗ %1 failed to load. Tarnix runs MLX-format models only (mlx-community/… or another repo with MLX 4-bit weights); a stock PyTorch repo won&apos;t load. See this machine on %2 for details.</source>
        <translation>✗ Le chargement de %1 a échoué. Tarnix n’exécute que des modèles au format MLX (mlx-community/… ou un autre dépôt avec des poids MLX 4 bits)&#x202f;; un dépôt PyTorch ordinaire ne se charge pas. Consultez cette machine sur %2 pour plus de détails.</translation>
    </message>
    <message>
        <source>Added %1. First-time downloads can take a minute — watch this machine on %2 to confirm it starts serving.</source>
        <translation>%1 ajouté. Le premier téléchargement peut prendre une minute — suivez cette machine sur %2 pour vérifier qu’elle se met en service.</translation>
    </message>
    <message>
        <source>needs ~%1GB</source>
        <translation>nécessite ~%1 Go</translation>
    </message>
    <message>
        <source>Tarnix binary not found</source>
        <translation>Programme Tarnix introuvable</translation>
    </message>
    <message>
        <source>Added %1. The agent isn&apos;t running now; the model loads when serving starts.</source>
        <translation>%1 ajouté. L’agent ne tourne pas en ce moment&#x202f;; le modèle se chargera au démarrage du service.</translation>
    </message>
</context>
<context>
    <name>ModelsView</name>
    <message>
        <source>Setting up the Python runtime… %1</source>
        <translation>Installation de l’environnement Python… %1</translation>
    </message>
    <message>
        <source>Retry runtime setup</source>
        <translation>Réessayer l’installation de l’environnement</translation>
    </message>
    <message>
        <source>Real models need a one-time Python runtime (~280MB). Until it&apos;s installed the agent serves the stub engine only.</source>
        <translation>Les vrais modèles nécessitent une fois pour toutes un environnement Python (~280 Mo). Tant qu’il n’est pas installé, l’agent ne sert que le moteur factice.</translation>
    </message>
    <message>
        <source>Set up real-model runtime</source>
        <translation>Installer l’environnement des vrais modèles</translation>
    </message>
    <message>
        <source>Models</source>
        <translation>Modèles</translation>
    </message>
    <message>
        <source>Models this machine loads and advertises. Changes bounce the agent and re-publish your provider record within seconds.</source>
        <translation>Les modèles que cette machine charge et annonce. Toute modification relance l’agent et republie votre enregistrement de fournisseur en quelques secondes.</translation>
    </message>
    <message>
        <source>Any MLX-format model works — not just the suggestions below. Tarnix runs MLX weights (mlx-community/… or another repo with MLX 4-bit weights); stock PyTorch repos won&apos;t load.</source>
        <translation>Tout modèle au format MLX fonctionne — pas seulement les suggestions ci-dessous. Tarnix exécute des poids MLX (mlx-community/… ou un autre dépôt avec des poids MLX 4 bits)&#x202f;; les dépôts PyTorch ordinaires ne se chargent pas.</translation>
    </message>
    <message>
        <source>No models configured — the agent serves the stub engine only.</source>
        <translation>Aucun modèle configuré — l’agent ne sert que le moteur factice.</translation>
    </message>
    <message>
        <source>Give a model its own hours so it only loads (and uses RAM) part of the day. A model with no schedule is always on while the agent serves.</source>
        <translation>Donnez à un modèle ses propres horaires pour qu’il ne soit chargé (et n’occupe la mémoire) qu’une partie de la journée. Un modèle sans horaire est toujours actif tant que l’agent est en service.</translation>
    </message>
    <message>
        <source>Add a model above to schedule it.</source>
        <translation>Ajoutez un modèle ci-dessus pour lui donner des horaires.</translation>
    </message>
    <message>
        <source>Applying… (bouncing the agent)</source>
        <translation>Application… (redémarrage de l’agent)</translation>
    </message>
    <message>
        <source>mlx-community/… (any MLX-format NSID)</source>
        <translation>mlx-community/… (toute NSID au format MLX)</translation>
    </message>
    <message>
        <source>recommended</source>
        <translation>recommandé</translation>
    </message>
</context>
<context>
    <name>ModelsViewWidget</name>
    <message>
        <source>Active</source>
        <translation>Actif</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Retirer</translation>
    </message>
    <message>
        <source>Remove this model</source>
        <translation>Retirer ce modèle</translation>
    </message>
    <message>
        <source>Remove %1</source>
        <translation>Retirer %1</translation>
    </message>
    <message>
        <source>Per-model schedule</source>
        <translation>Horaires par modèle</translation>
    </message>
    <message>
        <source>Custom hours</source>
        <translation>Horaires personnalisés</translation>
    </message>
    <message>
        <source>Custom hours for %1</source>
        <translation>Horaires personnalisés pour %1</translation>
    </message>
    <message>
        <source>Serve %1 from</source>
        <translation>Servir %1 à partir de</translation>
    </message>
    <message>
        <source>Serve %1 until</source>
        <translation>Servir %1 jusqu’à</translation>
    </message>
    <message>
        <source>Add from catalog</source>
        <translation>Ajouter depuis le catalogue</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Ajouter</translation>
    </message>
    <message>
        <source>Add %1</source>
        <translation>Ajouter %1</translation>
    </message>
    <message>
        <source>Custom model</source>
        <translation>Modèle personnalisé</translation>
    </message>
    <message>
        <source>Add custom model</source>
        <translation>Ajouter un modèle personnalisé</translation>
    </message>
    <message>
        <source>Browse MLX models at &lt;a href=&quot;%1&quot;&gt;%2&lt;/a&gt;. Find a model elsewhere? Look for an MLX (4-bit) conversion — the original PyTorch repo won&apos;t load.</source>
        <translation>Parcourez les modèles MLX sur &lt;a href=&quot;%1&quot;&gt;%2&lt;/a&gt;. Vous avez trouvé un modèle ailleurs&#x202f;? Cherchez une conversion MLX (4 bits) — le dépôt PyTorch d’origine ne se charge pas.</translation>
    </message>
</context>
<context>
    <name>PairError</name>
    <message>
        <source>the agent program is not installed</source>
        <translation>le programme de l’agent n’est pas installé</translation>
    </message>
    <message>
        <source>it finished without saving the session</source>
        <translation>il s’est terminé sans enregistrer la session</translation>
    </message>
    <message>
        <source>it could not be started (%1)</source>
        <translation>il n’a pas pu être démarré (%1)</translation>
    </message>
</context>
<context>
    <name>PairFlow</name>
    <message>
        <source>stopped as the application quit</source>
        <translation>arrêté à la fermeture de l’application</translation>
    </message>
</context>
<context>
    <name>PlatformWording</name>
    <message>
        <source>Sign in to turn this computer into a provider.</source>
        <translation>Connectez-vous pour faire de cet ordinateur un fournisseur.</translation>
    </message>
    <message>
        <source>Turn this computer into a verifiable compute provider — a few quick steps and you&apos;re earning credits.</source>
        <translation>Faites de cet ordinateur un fournisseur de calcul vérifiable — quelques étapes rapides et vous gagnez des crédits.</translation>
    </message>
    <message>
        <source>How this rig shows up to people who send it work. Defaults to your computer&apos;s name — change it so you&apos;re not sharing a host name.</source>
        <translation>Le nom sous lequel cette machine apparaît aux personnes qui lui envoient du travail. Par défaut, le nom de votre ordinateur — changez-le pour ne pas divulguer un nom d’hôte.</translation>
    </message>
    <message>
        <source>My computer</source>
        <translation>Mon ordinateur</translation>
    </message>
    <message>
        <source>Approve this computer in your browser to finish.</source>
        <translation>Approuvez cet ordinateur dans votre navigateur pour terminer.</translation>
    </message>
    <message>
        <source>Pick which model this computer will serve. Larger models earn more but need more memory.</source>
        <translation>Choisissez le modèle que cet ordinateur servira. Les modèles plus grands rapportent davantage mais demandent plus de mémoire.</translation>
    </message>
    <message>
        <source>At %1, %2GB of models are scheduled at once — more than this computer&apos;s %3GB. The agent will drop the largest until they fit; stagger their hours so they don&apos;t overlap.</source>
        <translation>À %1, %2 Go de modèles sont programmés en même temps — plus que les %3 Go de cet ordinateur. L’agent écartera les plus gros jusqu’à ce que le reste tienne&#x202f;; échelonnez leurs horaires pour qu’ils ne se chevauchent pas.</translation>
    </message>
    <message>
        <source>Setup failed (exit %1). See the log: journalctl --user -t tarnix-shell</source>
        <translation>Échec de l’installation (code de sortie %1). Consultez le journal&#x202f;: journalctl --user -t tarnix-shell</translation>
    </message>
    <message>
        <source>This deregisters this machine (removes its provider record from your PDS) and removes the Tarnix agent, its user service, the ~/.tarnix state, the Python runtime, and this app.

Your identity-level records (past receipts, API keys, console account) are not touched. This cannot be undone.</source>
        <translation>Cette action désinscrit cette machine (retire son enregistrement de fournisseur de votre PDS) et supprime l’agent Tarnix, son service utilisateur, l’état ~/.tarnix, l’environnement Python et cette application.

Vos enregistrements liés à votre identité (reçus passés, clés d’API, compte de la console) ne sont pas touchés. Cette action est irréversible.</translation>
    </message>
    <message>
        <source>The federable services this machine talks to — you can run your own; none is authoritative. Applying writes these into the user service and reconnects the agent.</source>
        <translation>Les services fédérables avec lesquels cette machine communique — vous pouvez héberger les vôtres&#x202f;; aucun ne fait autorité. Appliquer les inscrit dans le service utilisateur et reconnecte l’agent.</translation>
    </message>
    <message>
        <source>Serving 24/7 — the agent stays connected whenever this computer is awake.</source>
        <translation>En service 24 h/24, 7 j/7 — l’agent reste connecté tant que cet ordinateur est allumé.</translation>
    </message>
    <message>
        <source>the update isn&apos;t from a trusted publisher — refusing</source>
        <translation>la mise à jour ne vient pas d’un éditeur de confiance — refusée</translation>
    </message>
    <message>
        <source>this computer</source>
        <translation>cet ordinateur</translation>
    </message>
    <message>
        <source>🎉 You&apos;re all set — this computer is a live Tarnix provider.</source>
        <translation>🎉 Tout est prêt — cet ordinateur est désormais un fournisseur Tarnix actif.</translation>
    </message>
    <message>
        <source>These stay unless you remove them too: your settings and earnings history in %1. The log stays in the journal (journalctl --user -t tarnix-shell) until the journal rotates it out; it holds no credential.</source>
        <translation>Ces éléments restent, sauf si vous les supprimez aussi&#x202f;: vos paramètres et l’historique de vos gains dans %1. Le journal reste dans journald (journalctl --user -t tarnix-shell) jusqu’à sa rotation&#x202f;; il ne contient aucun identifiant de connexion.</translation>
    </message>
    <message>
        <source>%1 · needs ~%2GB (more than this computer)</source>
        <translation>%1 · nécessite ~%2 Go (plus que cet ordinateur)</translation>
    </message>
    <message>
        <source>needs ~%1GB · fits this computer (%2GB)</source>
        <translation>nécessite ~%1 Go · convient à cet ordinateur (%2 Go)</translation>
    </message>
    <message>
        <source>needs ~%1GB — more than this computer&apos;s %2GB</source>
        <translation>nécessite ~%1 Go — plus que les %2 Go de cet ordinateur</translation>
    </message>
</context>
<context>
    <name>PreferencesView</name>
    <message>
        <source>Pauses whenever %1 runs on battery and resumes %2.</source>
        <translation>Se met en pause dès que %1 fonctionne sur batterie et reprend %2.</translation>
    </message>
    <message>
        <source>Pauses on battery at %1 % or less and resumes %2.</source>
        <translation>Se met en pause sur batterie à %1&#x202f;% ou moins et reprend %2.</translation>
    </message>
    <message>
        <source>Pauses as soon as you use %1 and resumes %2.</source>
        <translation>Se met en pause dès que vous utilisez %1 et reprend %2.</translation>
    </message>
    <message numerus="yes">
        <source>Serving %1 → %2 · %n hour(s)/day</source>
        <translation>
            <numerusform>En service %1 → %2 · %n heure/jour</numerusform>
            <numerusform>En service %1 → %2 · %n heures/jour</numerusform>
        </translation>
    </message>
    <message>
        <source>Animate the tray icon</source>
        <translation>Animer l’icône de la zone de notification</translation>
    </message>
    <message>
        <source>Applying…</source>
        <translation>Application…</translation>
    </message>
</context>
<context>
    <name>PreferencesWidget</name>
    <message>
        <source>Applied — agent restarted</source>
        <translation>Appliqué — agent redémarré</translation>
    </message>
    <message>
        <source>Renamed — agent restarted</source>
        <translation>Renommé — agent redémarré</translation>
    </message>
    <message>
        <source>Apply &amp; restart agent</source>
        <translation>Appliquer et redémarrer l’agent</translation>
    </message>
    <message>
        <source>This machine</source>
        <translation>Cette machine</translation>
    </message>
    <message>
        <source>Machine name</source>
        <translation>Nom de la machine</translation>
    </message>
    <message>
        <source>Rename &amp; restart agent</source>
        <translation>Renommer et redémarrer l’agent</translation>
    </message>
    <message>
        <source>How this machine appears to requesters. Leave blank to use the system hostname.</source>
        <translation>Le nom sous lequel cette machine apparaît aux demandeurs. Laissez vide pour utiliser le nom d’hôte du système.</translation>
    </message>
    <message>
        <source>Network</source>
        <translation>Réseau</translation>
    </message>
    <message>
        <source>Console URL</source>
        <translation>URL de la console</translation>
    </message>
    <message>
        <source>Advisor URL</source>
        <translation>URL de l’advisor</translation>
    </message>
    <message>
        <source>Schedule</source>
        <translation>Horaires</translation>
    </message>
    <message>
        <source>Only serve during set hours</source>
        <translation>Servir uniquement aux heures définies</translation>
    </message>
    <message>
        <source>From</source>
        <translation>De</translation>
    </message>
    <message>
        <source>Serve from</source>
        <translation>Servir à partir de</translation>
    </message>
    <message>
        <source>To</source>
        <translation>À</translation>
    </message>
    <message>
        <source>Serve until</source>
        <translation>Servir jusqu’à</translation>
    </message>
    <message>
        <source>Outside this window the agent disconnects and frees its inference engine.</source>
        <translation>En dehors de cette plage, l’agent se déconnecte et libère son moteur d’inférence.</translation>
    </message>
    <message>
        <source>Pause automatically</source>
        <translation>Mettre en pause automatiquement</translation>
    </message>
    <message>
        <source>Pause while on battery</source>
        <translation>Mettre en pause sur batterie</translation>
    </message>
    <message>
        <source> %</source>
        <translation>&#x202f;%</translation>
    </message>
    <message>
        <source>Pause at charge</source>
        <translation>Mettre en pause au niveau de charge</translation>
    </message>
    <message>
        <source>Resume at charge</source>
        <translation>Reprendre au niveau de charge</translation>
    </message>
    <message>
        <source>Pause at</source>
        <translation>Pause à</translation>
    </message>
    <message>
        <source>Resume at</source>
        <translation>Reprise à</translation>
    </message>
    <message>
        <source>Pause while I&apos;m using %1</source>
        <translation>Mettre en pause quand j’utilise %1</translation>
    </message>
    <message>
        <source> min</source>
        <translation> min</translation>
    </message>
    <message>
        <source>Resume after minutes without input</source>
        <translation>Reprendre après des minutes sans activité</translation>
    </message>
    <message>
        <source>Resume after</source>
        <translation>Reprendre après</translation>
    </message>
    <message>
        <source>without input</source>
        <translation>sans activité</translation>
    </message>
    <message>
        <source>Startup and tray</source>
        <translation>Démarrage et zone de notification</translation>
    </message>
    <message>
        <source>Start Tarnix when I log in</source>
        <translation>Lancer Tarnix à l’ouverture de session</translation>
    </message>
</context>
<context>
    <name>ServingStatus</name>
    <message>
        <source>It stopped answering readiness checks — trying to self-right.</source>
        <translation>Il ne répond plus aux vérifications de disponibilité — tentative de rétablissement automatique.</translation>
    </message>
    <message>
        <source>It took a job and went quiet — trying to self-right.</source>
        <translation>Il a accepté une tâche puis s’est tu — tentative de rétablissement automatique.</translation>
    </message>
    <message>
        <source>Recovery requested — restarting the inference engine.</source>
        <translation>Rétablissement demandé — redémarrage du moteur d’inférence.</translation>
    </message>
</context>
<context>
    <name>SettingKeys</name>
    <message>
        <source>unknown setting %1; one of: %2</source>
        <translation>réglage inconnu %1&#x202f;; au choix&#x202f;: %2</translation>
    </message>
    <message>
        <source>%1 takes true or false</source>
        <translation>%1 prend true ou false</translation>
    </message>
    <message>
        <source>%1 takes a whole number from %2 to %3</source>
        <translation>%1 prend un nombre entier de %2 à %3</translation>
    </message>
    <message>
        <source>the settings file could not be written</source>
        <translation>le fichier des réglages n’a pas pu être écrit</translation>
    </message>
</context>
<context>
    <name>SettingsWindowController</name>
    <message>
        <source>Tarnix Settings</source>
        <translation>Paramètres de Tarnix</translation>
    </message>
</context>
<context>
    <name>StatusCommand</name>
    <message>
        <source>the running Tarnix Shell did not answer the status request</source>
        <translation>le Tarnix Shell en cours d’exécution n’a pas répondu à la demande d’état</translation>
    </message>
    <message>
        <source>the running Tarnix Shell did not answer the status request within %1 s</source>
        <translation>le Tarnix Shell en cours d’exécution n’a pas répondu à la demande d’état en %1 s</translation>
    </message>
    <message>
        <source>the running Tarnix Shell sent an unreadable status</source>
        <translation>le Tarnix Shell en cours d’exécution a envoyé un état illisible</translation>
    </message>
</context>
<context>
    <name>StatusReport</name>
    <message>
        <source>unknown</source>
        <translation>inconnu</translation>
    </message>
    <message>
        <source>Signed in as:</source>
        <translation>Connecté en tant que&#x202f;:</translation>
    </message>
    <message>
        <source>(not signed in)</source>
        <translation>(non connecté)</translation>
    </message>
    <message>
        <source>Serving:</source>
        <translation>En service&#x202f;:</translation>
    </message>
    <message>
        <source>yes — %1</source>
        <translation>oui — %1</translation>
    </message>
    <message>
        <source>no — %1</source>
        <translation>non — %1</translation>
    </message>
    <message>
        <source>Last agent error:</source>
        <translation>Dernière erreur de l’agent&#x202f;:</translation>
    </message>
    <message>
        <source>Earnings (24h):</source>
        <translation>Gains (24 h)&#x202f;:</translation>
    </message>
    <message>
        <source>Balance:</source>
        <translation>Solde&#x202f;:</translation>
    </message>
    <message>
        <source>Models:</source>
        <translation>Modèles&#x202f;:</translation>
    </message>
    <message>
        <source>(none)</source>
        <translation>(aucun)</translation>
    </message>
    <message>
        <source>App version:</source>
        <translation>Version de l’application&#x202f;:</translation>
    </message>
    <message>
        <source>Agent version:</source>
        <translation>Version de l’agent&#x202f;:</translation>
    </message>
    <message>
        <source>Tarnix Shell:</source>
        <translation>Tarnix Shell&#x202f;:</translation>
    </message>
    <message>
        <source>not running</source>
        <translation>n’est pas lancé</translation>
    </message>
    <message>
        <source>%1. %2</source>
        <translation>%1. %2</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1&#x202f;: %2</translation>
    </message>
</context>
<context>
    <name>StatusRows</name>
    <message>
        <source>Not signed in.</source>
        <translation>Non connecté.</translation>
    </message>
    <message>
        <source>Handle</source>
        <translation>Identifiant</translation>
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
        <translation>État</translation>
    </message>
    <message>
        <source>Trust level</source>
        <translation>Niveau de confiance</translation>
    </message>
    <message>
        <source>Attestation expires</source>
        <translation>Expiration de l’attestation</translation>
    </message>
    <message>
        <source>Balance</source>
        <translation>Solde</translation>
    </message>
    <message>
        <source>Earnings (24h)</source>
        <translation>Gains (24 h)</translation>
    </message>
    <message>
        <source>App</source>
        <translation>Application</translation>
    </message>
    <message>
        <source>Agent</source>
        <translation>Agent</translation>
    </message>
    <message>
        <source>Identity</source>
        <translation>Identité</translation>
    </message>
    <message>
        <source>Serving</source>
        <translation>En service</translation>
    </message>
    <message>
        <source>Credits</source>
        <translation>Crédits</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>hardware-attested</source>
        <translation>attesté par le matériel</translation>
    </message>
    <message>
        <source>self-attested</source>
        <translation>auto-attesté</translation>
    </message>
</context>
<context>
    <name>StatusTab</name>
    <message>
        <source>View my profile on console</source>
        <translation>Voir mon profil dans la console</translation>
    </message>
    <message>
        <source>Setup guide…</source>
        <translation>Guide d’installation…</translation>
    </message>
    <message>
        <source>Sign out</source>
        <translation>Se déconnecter</translation>
    </message>
    <message>
        <source>Agent log…</source>
        <translation>Journal de l’agent…</translation>
    </message>
</context>
<context>
    <name>SystemdServiceRemoval</name>
    <message>
        <source>cannot remove %1: %2</source>
        <translation>impossible de supprimer %1&#x202f;: %2</translation>
    </message>
</context>
<context>
    <name>TerminalWelcome</name>
    <message>
        <source>tarnix: sign in: open %1 and enter code %2</source>
        <translation>tarnix: connexion&#x202f;: ouvrez %1 et saisissez le code %2</translation>
    </message>
    <message>
        <source>tarnix: sign in: open %1</source>
        <translation>tarnix: connexion&#x202f;: ouvrez %1</translation>
    </message>
    <message>
        <source>tarnix: signed in as %1</source>
        <translation>tarnix: connecté en tant que %1</translation>
    </message>
    <message>
        <source>tarnix: sign-in failed: %1</source>
        <translation>tarnix: échec de la connexion&#x202f;: %1</translation>
    </message>
    <message>
        <source>tarnix: runtime: %1</source>
        <translation>tarnix: environnement&#x202f;: %1</translation>
    </message>
    <message>
        <source>tarnix: runtime failed: %1</source>
        <translation>tarnix: échec de l’environnement&#x202f;: %1</translation>
    </message>
    <message>
        <source>tarnix: runtime installed</source>
        <translation>tarnix: environnement installé</translation>
    </message>
    <message>
        <source>tarnix: type a number from 1 to %1</source>
        <translation>tarnix: saisissez un nombre de 1 à %1</translation>
    </message>
    <message>
        <source>Add %1</source>
        <translation>Ajouter %1</translation>
    </message>
    <message>
        <source>Remove %1</source>
        <translation>Retirer %1</translation>
    </message>
    <message>
        <source>Installing the runtime…</source>
        <translation>Installation de l’environnement…</translation>
    </message>
    <message>
        <source>tarnix: the steps changed since they were printed, so %1 was not taken: choose again</source>
        <translation>tarnix: les étapes ont changé depuis leur affichage, %1 n’a donc pas été pris en compte&#x202f;: choisissez à nouveau</translation>
    </message>
</context>
<context>
    <name>TextPresenter</name>
    <message>
        <source> (Return)</source>
        <translation> (Entrée)</translation>
    </message>
    <message>
        <source>tarnix: type a number or a word in brackets from the menu, or a command such as “models list”</source>
        <translation>tarnix: saisissez un nombre ou un mot entre parenthèses du menu, ou une commande comme «&#x202f;models list&#x202f;»</translation>
    </message>
    <message>
        <source>tarnix: the menu changed since it was printed, so %1 was not taken: choose again from this one</source>
        <translation>tarnix: le menu a changé depuis son affichage, %1 n’a donc pas été pris en compte&#x202f;: choisissez à nouveau dans celui-ci</translation>
    </message>
</context>
<context>
    <name>Uninstaller</name>
    <message>
        <source>the uninstall script is larger than %1 bytes</source>
        <translation>le script de désinstallation dépasse %1 octets</translation>
    </message>
    <message>
        <source>couldn&apos;t download the uninstall script (%1)</source>
        <translation>impossible de télécharger le script de désinstallation (%1)</translation>
    </message>
    <message>
        <source>the console answered HTTP %1</source>
        <translation>la console a répondu HTTP %1</translation>
    </message>
    <message>
        <source>the console URL is not valid</source>
        <translation>l’URL de la console n’est pas valide</translation>
    </message>
    <message>
        <source>couldn&apos;t save the uninstall script (%1)</source>
        <translation>impossible d’enregistrer le script de désinstallation (%1)</translation>
    </message>
    <message>
        <source>couldn&apos;t start the uninstall script (%1)</source>
        <translation>impossible de lancer le script de désinstallation (%1)</translation>
    </message>
    <message>
        <source>the uninstall script was stopped as the application quit</source>
        <translation>le script de désinstallation a été arrêté à la fermeture de l’application</translation>
    </message>
    <message>
        <source>the uninstall script did not finish within %1 s and was stopped</source>
        <translation>le script de désinstallation ne s’est pas terminé en %1 s et a été arrêté</translation>
    </message>
    <message>
        <source>the uninstall script was killed</source>
        <translation>le script de désinstallation a été tué</translation>
    </message>
    <message>
        <source>the uninstall script failed with exit status %1</source>
        <translation>le script de désinstallation a échoué avec le code de sortie %1</translation>
    </message>
    <message>
        <source>couldn&apos;t remove the login item (%1)</source>
        <translation>impossible de supprimer le lancement à la connexion (%1)</translation>
    </message>
</context>
<context>
    <name>UpdateControl</name>
    <message>
        <source>Update to %1…</source>
        <translation>Mettre à jour vers %1…</translation>
    </message>
    <message>
        <source>Update required (%1) — installing…</source>
        <translation>Mise à jour requise (%1) — installation…</translation>
    </message>
    <message>
        <source>Updating to %1…</source>
        <translation>Mise à jour vers %1…</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Mettre à jour</translation>
    </message>
    <message>
        <source>Retry update</source>
        <translation>Réessayer la mise à jour</translation>
    </message>
    <message>
        <source>Check for updates…</source>
        <translation>Rechercher des mises à jour…</translation>
    </message>
</context>
<context>
    <name>Updater</name>
    <message>
        <source>download failed (HTTP %1)</source>
        <translation>échec du téléchargement (HTTP %1)</translation>
    </message>
    <message>
        <source>could not unzip the update</source>
        <translation>impossible de décompresser la mise à jour</translation>
    </message>
    <message>
        <source>the update isn&apos;t validly signed — refusing</source>
        <translation>la mise à jour n’a pas de signature valide — refusée</translation>
    </message>
    <message>
        <source>could not launch the install helper</source>
        <translation>impossible de lancer l’assistant d’installation</translation>
    </message>
    <message>
        <source>the update is larger than the size limit — refusing</source>
        <translation>la mise à jour dépasse la taille maximale — refusée</translation>
    </message>
    <message>
        <source>the update is signed for another application — refusing</source>
        <translation>la mise à jour est signée pour une autre application — refusée</translation>
    </message>
    <message>
        <source>the update&apos;s signed version %1 is not newer than the running %2 — refusing</source>
        <translation>la version signée %1 de la mise à jour n’est pas plus récente que la version %2 en cours — refusée</translation>
    </message>
    <message>
        <source>Update failed: %1</source>
        <translation>Échec de la mise à jour&#x202f;: %1</translation>
    </message>
    <message>
        <source>updates come through the package manager</source>
        <translation>les mises à jour passent par le gestionnaire de paquets</translation>
    </message>
</context>
<context>
    <name>VenvBootstrapper</name>
    <message>
        <source>Starting…</source>
        <translation>Démarrage…</translation>
    </message>
    <message>
        <source>Setup script missing from the app bundle.</source>
        <translation>Le script d’installation est absent du paquet de l’application.</translation>
    </message>
</context>
<context>
    <name>WelcomeView</name>
    <message>
        <source>the console</source>
        <translation>la console</translation>
    </message>
    <message>
        <source>Sign in with ATProto</source>
        <translation>Se connecter avec ATProto</translation>
    </message>
    <message>
        <source>Waiting for approval…</source>
        <translation>En attente d’approbation…</translation>
    </message>
    <message>
        <source>Signing in…</source>
        <translation>Connexion…</translation>
    </message>
    <message>
        <source>Sign in</source>
        <translation>Se connecter</translation>
    </message>
    <message>
        <source>Signed in as %1.</source>
        <translation>Connecté en tant que %1.</translation>
    </message>
    <message>
        <source>Connect your ATProto identity to pair this machine.</source>
        <translation>Associez votre identité ATProto pour appairer cette machine.</translation>
    </message>
    <message>
        <source>Choose a model</source>
        <translation>Choisir un modèle</translation>
    </message>
    <message numerus="yes">
        <source>Serving %n model(s). Add more or pick a bigger one any time.</source>
        <translation>
            <numerusform>%n modèle en service. Vous pouvez en ajouter ou en choisir un plus grand à tout moment.</numerusform>
            <numerusform>%n modèles en service. Vous pouvez en ajouter ou en choisir un plus grand à tout moment.</numerusform>
        </translation>
    </message>
    <message>
        <source>Set up the runtime</source>
        <translation>Installer l’environnement</translation>
    </message>
    <message>
        <source>Python runtime installed — real models can run.</source>
        <translation>Environnement Python installé — les vrais modèles peuvent tourner.</translation>
    </message>
    <message>
        <source>Real models need a one-time Python runtime (~280 MB). We&apos;ll install it for you.</source>
        <translation>Les vrais modèles nécessitent une fois pour toutes un environnement Python (~280 Mo). Nous l’installons pour vous.</translation>
    </message>
    <message>
        <source>Start serving</source>
        <translation>Démarrer le service</translation>
    </message>
    <message>
        <source>Add another model</source>
        <translation>Ajouter un autre modèle</translation>
    </message>
    <message>
        <source>%1 · needs ~%2GB</source>
        <translation>%1 · nécessite ~%2 Go</translation>
    </message>
    <message>
        <source>Installing… %1</source>
        <translation>Installation… %1</translation>
    </message>
    <message>
        <source>Starting…</source>
        <translation>Démarrage…</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Terminé</translation>
    </message>
    <message>
        <source>Do this later</source>
        <translation>Plus tard</translation>
    </message>
    <message>
        <source>Welcome to Tarnix</source>
        <translation>Bienvenue dans Tarnix</translation>
    </message>
    <message>
        <source>Name this machine</source>
        <translation>Nommer cette machine</translation>
    </message>
    <message>
        <source>Open approval page</source>
        <translation>Ouvrir la page d’approbation</translation>
    </message>
    <message>
        <source>Couldn’t open a browser here. Open this link on any device and enter the code:</source>
        <translation>Impossible d’ouvrir un navigateur ici. Ouvrez ce lien sur n’importe quel appareil et saisissez le code&#x202f;:</translation>
    </message>
    <message>
        <source>Copy link</source>
        <translation>Copier le lien</translation>
    </message>
    <message>
        <source>Manage all models…</source>
        <translation>Gérer tous les modèles…</translation>
    </message>
    <message>
        <source>Retry runtime setup</source>
        <translation>Réessayer l’installation de l’environnement</translation>
    </message>
    <message>
        <source>Install the runtime (~280 MB)</source>
        <translation>Installer l’environnement (~280 Mo)</translation>
    </message>
    <message>
        <source>Remove this model</source>
        <translation>Retirer ce modèle</translation>
    </message>
    <message>
        <source>Serving — answering requests and earning credits.</source>
        <translation>En service — répond aux requêtes et gagne des crédits.</translation>
    </message>
    <message>
        <source>Ready to serve as soon as the runtime finishes installing.</source>
        <translation>Prêt à servir dès que l’environnement sera installé.</translation>
    </message>
    <message>
        <source>Your model needs the runtime — retry its setup above, then serve.</source>
        <translation>Votre modèle a besoin de l’environnement — relancez son installation ci-dessus, puis démarrez le service.</translation>
    </message>
    <message>
        <source>Stopped from the console — resume serving from the Tarnix menu.</source>
        <translation>Arrêté depuis la console — reprenez le service depuis le menu Tarnix.</translation>
    </message>
    <message>
        <source>Set up — paused (%1); serving resumes %2.</source>
        <translation>Configuré — en pause (%1)&#x202f;; le service reprend %2.</translation>
    </message>
    <message>
        <source>Provisioning a model… (not earning yet)</source>
        <translation>Préparation d’un modèle… (pas encore de gains)</translation>
    </message>
    <message>
        <source>Provisioning… downloading model (%1 MB) — not earning yet.</source>
        <translation>Préparation… téléchargement du modèle (%1 Mo) — pas encore de gains.</translation>
    </message>
    <message>
        <source>Provisioning failed — not serving. The Status tab shows why.</source>
        <translation>Échec de la préparation — service arrêté. L’onglet «&#x202f;État&#x202f;» en indique la raison.</translation>
    </message>
    <message>
        <source>Set up — idle until %1 (scheduled).</source>
        <translation>Configuré — inactif jusqu’à %1 (programmé).</translation>
    </message>
    <message>
        <source>Connect to the network and begin earning credits.</source>
        <translation>Connectez-vous au réseau et commencez à gagner des crédits.</translation>
    </message>
    <message>
        <source>Paused by you — resume serving from the Tarnix menu.</source>
        <translation>Mis en pause par vous — reprenez le service depuis le menu Tarnix.</translation>
    </message>
    <message>
        <source>Couldn&apos;t finish pairing. %1 Click “Sign in with ATProto” to try again.</source>
        <translation>Impossible de terminer l’appairage. %1 Cliquez sur «&#x202f;Se connecter avec ATProto&#x202f;» pour réessayer.</translation>
    </message>
    <message>
        <source>Sign-in didn’t finish (%1) — open Tarnix to retry.</source>
        <translation>La connexion n’a pas abouti (%1) — ouvrez Tarnix pour réessayer.</translation>
    </message>
</context>
<context>
    <name>WelcomeWindowController</name>
    <message>
        <source>Didn&apos;t open? Visit &lt;b&gt;%1&lt;/b&gt; and enter code &lt;b&gt;&lt;span style=&quot;font-family: monospace; font-size: large&quot;&gt;%2&lt;/span&gt;&lt;/b&gt;</source>
        <translation>Rien ne s’est ouvert&#x202f;? Allez sur &lt;b&gt;%1&lt;/b&gt; et saisissez le code &lt;b&gt;&lt;span style=&quot;font-family: monospace; font-size: large&quot;&gt;%2&lt;/span&gt;&lt;/b&gt;</translation>
    </message>
</context>
</TS>
