/*
 * Asks the user for the display mode and keeps the answer in the global displaySettings.
 * RunSettingsDialog polls messages, and SettingsDialogProcedure turns button states into settings
 * and sets done, which ends that loop. ResetDisplaySettings belongs before a run and
 * ChooseWindowSize after it, since the dialog stores only a resolution number, not a width and
 * height.
 */
#include "demo/SettingsDialog.h"

#include <cstdio>

#include "demo/DialogResource.h"

DisplaySettings displaySettings;

namespace {
SettingsDialogHook idleHook = nullptr;
}

void ResetDisplaySettings() {
    // Value initialisation zeroes what is not set below: done and accepted become false,
    // resolution 0, and vsync 0, which reads as "On" until OK stores a choice.
    displaySettings = DisplaySettings{};
    displaySettings.width = 700;
    displaySettings.height = 500;
    displaySettings.colorBits = 32;
}

bool SettingsDialogProcedure(Dialog& dialog, const DialogMessage& message) {
    switch (message.kind) {
        case DialogMessageKind::Init:
            dialog.CheckRadioButton(kIdResolution1024, kIdResolution640, kIdResolution1024);
            dialog.CheckRadioButton(kIdColour24, kIdColour32, kIdColour32);
            dialog.CheckRadioButton(kIdVsyncOn, kIdVsyncLeave, kIdVsyncLeave);
            dialog.Show(true);
            return true;
        case DialogMessageKind::Command:
            if (message.id == kIdOk) {
                displaySettings.fullscreen = dialog.IsButtonChecked(kIdFullscreen);
                // The last value of each chain is also the fallback: with neither 1024 nor 800
                // checked, resolution becomes 3.
                displaySettings.resolution = dialog.IsButtonChecked(kIdResolution1024)  ? 1
                                             : dialog.IsButtonChecked(kIdResolution800) ? 2
                                                                                        : 3;
                displaySettings.vsync = dialog.IsButtonChecked(kIdVsyncOn)    ? 0
                                        : dialog.IsButtonChecked(kIdVsyncOff) ? 1
                                                                              : 2;
                // The shown depth is the one asked for; the window's own fallbacks handle a
                // depth the display refuses.
                displaySettings.colorBits = dialog.IsButtonChecked(kIdColour24)   ? 24
                                            : dialog.IsButtonChecked(kIdColour16) ? 16
                                                                                  : 32;
                dialog.End();
                displaySettings.done = true;
                displaySettings.accepted = true;
                return true;
            }
            if (message.id == kIdCancel) {
                dialog.End();
                displaySettings.done = true;
                // The other settings keep their earlier values, as only OK reads the buttons.
                displaySettings.accepted = false;
                return true;
            }
            return false;
        case DialogMessageKind::Close:
            dialog.End();
            displaySettings.done = true;
            return true;
    }
    return false;
}

// True means only that the dialog was shown and has ended; whether the user agreed is in accepted.
bool RunSettingsDialog() {
    Dialog dialog;
    if (!dialog.Create(kSettingsDialog, SettingsDialogProcedure)) {
        std::fprintf(stderr, "the display settings cannot be asked; the program ends\n");
        displaySettings.done = true;
        displaySettings.accepted = false;
        return false;
    }
    // Only the dialog is served in this phase: messages of any other window are dropped.
    platform::Message message;
    // done must be false on entry: left true by an earlier run, it would skip the loop and destroy
    // the new dialog unanswered.
    while (!displaySettings.done) {
        if (platform::PeekMessage(message)) {
            dialog.IsDialogMessage(message);
        } else {
            // Runs only when no message is waiting. If the hook ends the dialog, Idle still runs
            // once before done is tested again.
            if (idleHook != nullptr) idleHook(dialog);
            dialog.Idle();
        }
    }
    // Ended, the dialog is never shown again; its window and contexts need not outlive it.
    dialog.Destroy();
    return true;
}

void ChooseWindowSize(DisplaySettings& settings) {
    if (!settings.fullscreen) return;
    switch (settings.resolution) {
        case 1:
            settings.width = 1024;
            settings.height = 768;
            break;
        case 2:
            settings.width = 800;
            settings.height = 600;
            break;
        // Takes 3 and any unknown value, including the 0 left by a reset, so fullscreen falls back
        // to the smallest size.
        default:
            settings.width = 640;
            settings.height = 480;
            break;
    }
}

void SetSettingsDialogHook(SettingsDialogHook hook) { idleHook = hook; }
