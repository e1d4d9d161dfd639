#pragma once

#include "engine/zip_engine.h"
#include "model/zip_tree.h"
#include "operations/zip_manager.h"
#include "services/tree_builders.h"

#include <cstdint>
#include <memory>

// The application's side of the engine's hook pointers: the list handlers that turn listed entries
// into tree rows, the entry-name decoder, the password supplier and the GB 18030 converter.

// Start-up (GUI thread, before the first job): installs the converter, the decoder and the password
// supplier, and selects the tree handler for listings.
void installEngineCallbacks();

// Selects the list handler that receives the next listing: `main` and `preview` fill the tree of the
// listing in progress (ListingTreeScope); `check` hands the entries to the content check's handler.
// Every lister selects its handler right before it lists: nothing restores the choice afterwards.
void globalSetArchiveFileCallback(ArchiveCallbackType iCallbackType);

// The content check of an extraction registers its entry handler here (once, at start-up).
void setContentCheckListCallback(ZipListArchiveCallback callback);

// The tree that the main and preview handlers fill while an engine command lists on this worker.
// The tree is private to the listing: the GUI thread gets it only after the listing has ended.
// The scope also holds the listing's folder index, so that each entry finds its folder in constant
// time whatever the archive's shape.
class ListingTreeScope {
public:
    explicit ListingTreeScope(ZipTree* tree);
    ~ListingTreeScope();
    ListingTreeScope(const ListingTreeScope&) = delete;
    ListingTreeScope& operator=(const ListingTreeScope&) = delete;

    // The tree of the listing in progress, or null.
    static ZipTree* current();
    // Empties the current tree for a new attempt, and its folder index with it.
    static void restart();

private:
    ZipTree* m_previous;
    ListingTreeBuilder* m_previousBuilder;
    std::unique_ptr<ListingTreeBuilder> m_builder;
};

// One listed entry into a tree: a folder entry makes its folder chain, a file entry a row under its
// folder (made on the way when the listing has not named it). Null names are dropped.
void appendListEntryToTree(ZipTree& tree, const char* pFileName, const char* pMDateTime, int32_t iType,
                           int64_t dwSize);

// A text as Unicode scalar values, one 32-bit unit each, then a 0 unit; an empty text writes nothing at
// all, not even the 0 unit. False, with nothing written, when the area of iOutputCapacity units cannot
// hold the scalars and the 0 unit.
bool convertStingToUnicode(const QString& strText, char32_t* pOutputUtf8, int32_t iOutputCapacity);

// The handler entry points, exactly as the engine's hook types want them.
extern "C" {
void globalListExtractFileCallbackForMain(const char* pFileName, const char* pMDateTime, const char* pAttribute,
                                          int32_t iType, int64_t dwSize, int64_t dwTime);
void globalListExtractFileCallbackForPreview(const char* pFileName, const char* pMDateTime,
                                             const char* pAttribute, int32_t iType, int64_t dwSize,
                                             int64_t dwTime);
bool autoConvertStringCallback(const char* pContent, int32_t iContentLen, char32_t* pOutput,
                               int32_t iOutputCapacity);
bool convertGB18030ToUnicode(const char32_t* pContent, char32_t* pOutput, int32_t iOutputCapacity);
void ProcessZipGetPassword(char* pPassword, int32_t iBufferSize);
}
