#pragma once

#include "model/tree_item.h"

#include <QList>

// What a selection holds: one or several local items that are not archives, local archives, a mixture
// of both, or entries inside an archive. Menus, the toolbar and drags choose what they offer by it.
enum class ChooseFileState {
    SingleNorArchive,
    SingleArchive,
    MultipleNorArchive,
    MultipleArchive,
    MultipleMixture,
    SingleInArchive,
    MultipleInArchive,
};

// Classifies the items by their rows' kinds. bHaveImageFile becomes true when a file among them is an
// image or a PDF (by name), bAllDeletable false when a local item may not be removed. An empty list, or
// items whose kind is not yet known, leave iSelectState as the caller set it.
void globalGetTreeItemsState(const QList<TreeItemPtr>& sTreeItems, ChooseFileState& iSelectState,
                             bool& bHaveImageFile, bool& bAllDeletable);
