#pragma once

#include "model/file_info.h"
#include "model/item_problems.h"
#include "services/free_names.h"

#include <QString>

// Copying or moving one item into a folder for the drop and file-transfer jobs, with every item that
// could not follow named and its reason.

// Copies an item to a path where nothing is, as services::copyItem does: files with their contents,
// folders with everything in them, links as links, each keeping its permission bits and times. Nothing
// existing is ever replaced. Pipes, sockets and devices are not copied. Every item that could not be
// copied is appended to `problems` (when given) under its path from the copied item's name. True when
// everything was copied; a folder copied in part stays where it was made.
bool globalCopyFileItem(const QString& source, const QString& target, ItemProblems* problems = nullptr);

// Moves an item to a path where nothing is, never replacing anything (globalRenamePath: to another file
// system by copying, checking the copy, then removing the original). False for an empty source; true,
// doing nothing, when nothing is at the source (it has gone already). On failure *error (when given)
// is the errno that says why (EEXIST when the destination is taken).
bool globalMoveFileItem(const QString& strSrcPath, const QString& strDstPath, int* error = nullptr);

// Moves the item to the first of the candidate paths where nothing is, by a move that never replaces:
// a path taken between the test and the move sends it on to the next candidate. The new path, or empty
// with the reason in `error` (when given; ENOENT when nothing is at the source).
QString moveToFirstFreePath(const QString& source, const services::CandidatePath& candidate, int* error = nullptr);

// Moves the item into the folder under the first free name that globalGetUsableNameInDirectory gives
// (the names a copy takes), by a move that never replaces: a name taken between the test and the move
// sends it on to the next one. The new path, or empty with the reason in `error` (when given; ENOENT
// when nothing is at the source).
QString moveToUsableName(const QString& source, const QString& folder, int* error = nullptr);

// Moves or copies the item into the folder under its first free name, never replacing anything. The
// new path: also for a folder copied in part (its failures are in `problems`); empty when nothing was
// made (the reason is in `problems`, and in `error` when given: the errno of a move, EIO for a copy) or
// when the item already lies in that folder (no problem then, `error` 0).
QString transferItemInto(bool move, const QString& source, const QString& folder, ItemProblems* problems = nullptr,
                         int* error = nullptr);

// The record of a new item for the pane's rows, read from the disk: its path, kind, size and dates.
FileInfoPtr newItemRecord(const QString& path);
