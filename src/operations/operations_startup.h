#pragma once

// Start-up of the operations layer, on the GUI thread before the first job: installs the engine's hooks
// (entry-name decoder, password supplier, GB 18030 converter, the tree list handler), gives the file rows
// the archive rule (`ZipManager::isArchiveFilePackage`), ties the wipe of remembered passwords to
// the application's quit, and has the engine's release thread free the trees the panes let go of.
void initOperations();
