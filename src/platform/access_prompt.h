#pragma once

#include <QString>

#include <optional>

namespace platform {

// The questions the folder-access flow puts to the user. The window layer implements them
// with its alerts and folder panels (all modal, on the GUI thread); tests script them.
class AccessPrompter {
public:
    // The alert's first and second button, and its Cancel (Escape, or the alert closed).
    enum class Choice { GrantAccess, OpenFolderAccess, Cancel };

    virtual ~AccessPrompter() = default;

    // An informational alert over the main view with three buttons: `grantButton` (the default one),
    // `folderAccessButton` and `cancelButton`, which Escape presses.
    virtual Choice askHowToGrant(const QString& messageText, const QString& informativeText,
                                 const QString& grantButton, const QString& folderAccessButton,
                                 const QString& cancelButton) = 0;

    // Presents the folder-access settings (with their close button) over the main view and
    // returns without waiting for them.
    virtual void showFolderAccessSettings() = 0;

    // A folder panel that starts in `folderPath` and lets the user choose that folder only.
    // Returns the chosen folder's path, or nothing when the user cancelled.
    virtual std::optional<QString> chooseFolderToGrant(const QString& folderPath, const QString& message,
                                                       const QString& confirmButton) = 0;

    // Tells the user (after the current event) that the folder's permissions refuse the access,
    // which a grant cannot change.
    virtual void showAccessRefused(const QString& text) = 0;
};

// The prompter in use, or nullptr before the window layer installs one.
AccessPrompter* accessPrompter();

// The caller keeps ownership; nullptr removes the prompter.
void setAccessPrompter(AccessPrompter* prompter);

}  // namespace platform
