/*
 * Chooses several files and folders together under a given prompt, without creating folders.
 */
#include "itemviews/open_panel.h"

OpenPanel::OpenPanel(const QString& strPrompt, QWidget* parent) : OpenPanelEx(parent)
{
    setCanChooseFiles(true);
    setCanChooseDirectories(true);
    setAllowsMultipleSelection(true);
    setCanCreateDirectories(false);
    setPrompt(strPrompt);
}
