#include "operations/operations_startup.h"

#include "engine/zip_engine.h"
#include "model/background_release.h"
#include "operations/engine_callbacks.h"
#include "operations/password_store.h"
#include "operations/zip_manager.h"
#include "services/local_file_attributes.h"

void initOperations()
{
    installEngineCallbacks();
    globalSetArchiveFileTest(&ZipManager::isArchiveFilePackage);
    g_sFilePasswordDictionary();  // made now, while the application exists, so that its wipe runs at quit
    // The browser lists an archive, then extracts an entry of it for each preview: each command would
    // read the archive's whole directory again.
    ZipSetKeepArchivesOpen(1);
    // The rows of a large listing are freed on the thread that closes the archive they came from, one
    // release after the other.
    setBackgroundRelease(&ZipReleaseInBackground);
}
