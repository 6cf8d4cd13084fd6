#pragma once

#include <QString>

// The texts that name the machine or a facility of its operating system. A macOS build says
// "Mac", Console.app and LaunchAgent; elsewhere the same sentences name the computer, the
// journal and the user service. Both tables are compiled everywhere so each can be checked;
// current() picks one at compile time.
struct PlatformWording {
    QString signInPitch;
    QString welcomeSubtitle;
    QString nameHelp;
    QString machineNamePlaceholder;
    QString approveInBrowser;
    QString allSet;
    QString pickModel;
    QString modelTooLarge; // %1: model, %2: memory it needs in GB
    QString fitsMemory;    // %1: memory the model needs, %2: installed memory, in GB
    QString exceedsMemory; // %1: memory the model needs, %2: installed memory, in GB
    QString overprovision; // %1: hour, %2: GB scheduled, %3: installed memory in GB
    QString setupFailed;   // %1: exit status
    QString uninstallInformative;
    QString networkFootnote;
    QString servingAlways;
    QString updateUntrusted;
    QString thisMachine;    // "this Mac", "this computer"
    QString uninstallKeeps; // %1: the folder of the settings and the earnings history

    static const PlatformWording& macOS();
    static const PlatformWording& freedesktop();
    static const PlatformWording& current();
};
