#pragma once

#include "operations/launcher_services.h"

#include <QPointer>

#include "dialogs/open_panel_ex.h"

// The launchers' folder panel: an OpenPanelEx for one folder (new folders allowed, "/" and the system
// folders refused) shown as a sheet on the caller's window, or on the fallback window when the caller
// names none. A confirmed folder is granted (SaveToBookMark) and then checked for writing; only a
// folder that passes reaches the caller, a failing one is told in the window. Opened at a folder that
// may not be written, the panel says so above its list.
class FolderPanelPicker final : public FolderPicker {
public:
    explicit FolderPanelPicker(QWidget* fallbackWindow) : m_fallback(fallbackWindow) {}

    void chooseFolder(const FolderPanelRequest& request, std::function<void(const QString& folder)> onChosen) override;

    // The panel that is up, if any (tests).
    OpenPanelEx* currentPanel() const { return m_panel; }

private:
    QPointer<QWidget> m_fallback;
    QPointer<OpenPanelEx> m_panel;
};
