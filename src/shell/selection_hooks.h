#pragma once

class ArchiveViewController;

// Lets the archive browser's selections drive the toolbar: what the pane selects itself, the rows
// the user selects, and whether closing the pane's content empties the toolbar's selection.
void connectArchivePaneToToolbar(ArchiveViewController* pane);

class WorkspaceViewController;

// The same for the workspace: its selected rows drive the toolbar, and rows whose files went to the
// Trash leave the toolbar's selection.
void connectWorkspacePaneToToolbar(WorkspaceViewController* pane);
