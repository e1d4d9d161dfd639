#pragma once

// The workspace's side of the operation results: a row for each new archive or extracted folder under
// the workspace folder rows that show its folder expanded.

#include "operations/operation_results.h"

#include <QList>

// On the workspace pane of the run (g_sWorkspaceViewController); nothing without the pane or its tree.
// For each result with sources and a destination, under every workspace folder that holds the
// destination's folder (the same path, or one inside it: a whole folder name, never part of one), the
// folder's row, when it is expanded and its rows are read, takes a row for the destination at the end;
// a row that already shows the destination is not doubled. The rows made or found are then selected
// alone, the highest scrolled into view; with none the selection stays. GUI thread only.
void globalShowResultInWorkspaceViewTable(const QList<ResultInfo>& sResultInfo);
