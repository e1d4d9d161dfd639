#pragma once

class ArchiveViewController;

// Lets the archive browser's selections drive the toolbar: what the pane selects itself, the rows
// the user selects, and whether closing the pane's content empties the toolbar's selection.
void connectArchivePaneToToolbar(ArchiveViewController* pane);

class WorkspaceViewController;

// The same for the workspace: its selected rows drive the toolbar, and rows whose files went to the
// Trash leave the toolbar's selection.
void connectWorkspacePaneToToolbar(WorkspaceViewController* pane);

class MainViewController;
class PreviewController;

// The preview pane shows what the archive pane selects while it is open; an archive the user opens in the
// archive pane stops the preview's listing instead of being refused.
void connectArchivePaneToPreview(ArchiveViewController* pane, MainViewController* view, PreviewController* preview);
