#pragma once

#include "model/item_problems.h"

#include <QString>

// The items the last engine command could not handle or left out, as the engine recorded them
// (engine worker, right after the command and before the next one starts). A command that failed as
// a whole without naming an item (a destination that cannot be written, a path that is no file) gives
// its reason as a problem of the archive itself.
ItemProblems engineItemProblems();

// Why the last engine command failed, in one line: its final error report, or else the first
// problem it recorded; empty when it said nothing (engine worker, like engineItemProblems).
QString engineFailureReason();
