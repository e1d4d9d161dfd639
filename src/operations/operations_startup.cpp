#include "operations/operations_startup.h"

#include "operations/engine_callbacks.h"
#include "operations/password_store.h"
#include "operations/zip_manager.h"
#include "services/local_file_attributes.h"

void initOperations()
{
    installEngineCallbacks();
    globalSetArchiveFileTest(&ZipManager::isArchiveFilePackage);
    g_sFilePasswordDictionary();  // made now, while the application exists, so that its wipe runs at quit
}
