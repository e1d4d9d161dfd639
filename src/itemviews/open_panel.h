#pragma once

#include "dialogs/open_panel_ex.h"

// The panes' panel for choosing several files and folders at once (see OpenPanelEx): its button
// takes selected folders as they are, a typed folder path is entered, it cannot make folders, and the
// button keeps the given prompt.
class OpenPanel : public OpenPanelEx {
    Q_OBJECT
public:
    explicit OpenPanel(const QString& strPrompt, QWidget* parent = nullptr);
};
