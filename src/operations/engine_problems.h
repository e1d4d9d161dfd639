#pragma once

#include "model/item_problems.h"

// The items the last engine command could not handle or left out, as the engine recorded them
// (engine worker, right after the command and before the next one starts).
ItemProblems engineItemProblems();
