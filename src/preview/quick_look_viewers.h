#pragma once

// Puts the preview pane's viewers into the browser's quick preview window (call once at start-up).
void installQuickLookViewers();
