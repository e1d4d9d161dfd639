#pragma once

// The preview pane's width as the user last dragged it, kept across starts in the settings store
// (group "WindowLayout"). GUI thread.

// 0 when none was kept (or what was kept is no width).
double rememberedPreviewWidth();
void rememberPreviewWidth(double width);
