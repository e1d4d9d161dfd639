#include "operations/engine_callbacks.h"

#include "services/entry_name_decoder.h"
#include "services/text_encoding.h"
#include "services/tree_builders.h"

#include <atomic>

namespace {

std::atomic<ZipTree*> g_listingTree{nullptr};
std::atomic<ListingTreeBuilder*> g_listingBuilder{nullptr};
std::atomic<ZipListArchiveCallback> g_contentCheckCallback{nullptr};

// Entries of one archive mostly carry a handful of distinct times, listed in runs: rows of a run share
// one date text instead of holding a copy each.
RowText sharedDateText(const char* pMDateTime)
{
    thread_local QByteArray lastBytes;
    thread_local RowText lastText;
    if (!pMDateTime)
        return {};
    if (lastBytes != pMDateTime) {
        lastBytes = pMDateTime;
        lastText = QString::fromUtf8(lastBytes);
    }
    return lastText;
}

void appendToCurrentTree(const char* pFileName, const char* pMDateTime, int32_t iType, int64_t dwSize)
{
    // An entry that arrives while no listing owns a tree has nowhere to go and is dropped; a deleted
    // entry's record (a 7z update's) holds nothing to show, open or extract.
    if (!pFileName || (iType & kZipListAnti) != 0)
        return;
    if (ListingTreeBuilder* builder = g_listingBuilder.load())
        builder->addListedEntry(QString::fromUtf8(pFileName), sharedDateText(pMDateTime), (iType & kZipListFile) == 0,
                                dwSize);
    else if (ZipTree* tree = g_listingTree.load())
        appendListEntryToTree(*tree, pFileName, pMDateTime, iType, dwSize);
}

// Writes scalars and a closing 0 unit; false when they do not fit.
bool writeScalars(const QString& text, char32_t* pOutput, int32_t capacity)
{
    const QList<uint> scalars = text.toUcs4();
    if (capacity <= 0 || scalars.size() >= capacity)
        return false;
    for (qsizetype i = 0; i < scalars.size(); ++i)
        pOutput[i] = char32_t(scalars[i]);
    pOutput[scalars.size()] = 0;
    return true;
}

}  // namespace

ListingTreeScope::ListingTreeScope(ZipTree* tree)
    : m_previous(g_listingTree.exchange(tree)),
      m_previousBuilder(g_listingBuilder.load()),
      m_builder(tree ? std::make_unique<ListingTreeBuilder>(tree->getRootItem()) : nullptr)
{
    g_listingBuilder.store(m_builder.get());
}

ListingTreeScope::~ListingTreeScope()
{
    if (m_builder)
        m_builder->finish();
    g_listingBuilder.store(m_previousBuilder);
    g_listingTree.store(m_previous);
}

void ListingTreeScope::restart()
{
    ZipTree* tree = g_listingTree.load();
    if (!tree)
        return;
    tree->deleteAllItems();
    // The index of the previous attempt points at items that are gone: the scope makes a new one. Only
    // the thread that opened the scope lists into it, so the swap races with nothing.
    if (ListingTreeBuilder* builder = g_listingBuilder.load())
        *builder = ListingTreeBuilder(tree->getRootItem());
}

ZipTree* ListingTreeScope::current()
{
    return g_listingTree.load();
}

void appendListEntryToTree(ZipTree& tree, const char* pFileName, const char* pMDateTime, int32_t iType,
                           int64_t dwSize)
{
    if (!pFileName || (iType & kZipListAnti) != 0)
        return;
    addListedEntryToTree(tree.getRootItem(), QString::fromUtf8(pFileName), sharedDateText(pMDateTime),
                         (iType & kZipListFile) == 0, dwSize);
}

bool convertStingToUnicode(const QString& strText, char32_t* pOutputUtf8, int32_t iOutputCapacity)
{
    if (strText.isEmpty())
        return true;
    return pOutputUtf8 && writeScalars(strText, pOutputUtf8, iOutputCapacity);
}

void installEngineCallbacks()
{
    g_pZipConvertStringCallback.store(&convertGB18030ToUnicode);
    g_pZipAutoConvertStringCallback.store(&autoConvertStringCallback);
    // Raw names are decoded a whole archive at a time, so one code page holds for all of them.
    g_pZipAutoConvertArchiveCallback.store(&globalDecodeArchiveEntryNames);
    g_pZipGetPasswordCallback.store(&ProcessZipGetPassword);
    globalSetArchiveFileCallback(ArchiveCallbackType::main);
}

void globalSetArchiveFileCallback(ArchiveCallbackType iCallbackType)
{
    switch (iCallbackType) {
    case ArchiveCallbackType::main:
        g_pZipListArchiveCallback.store(&globalListExtractFileCallbackForMain);
        break;
    case ArchiveCallbackType::preview:
        g_pZipListArchiveCallback.store(&globalListExtractFileCallbackForPreview);
        break;
    case ArchiveCallbackType::check:
        // The engine calls the list hook without testing it, so the tree handler stands in until
        // the content check has registered its own.
        if (ZipListArchiveCallback check = g_contentCheckCallback.load())
            g_pZipListArchiveCallback.store(check);
        else
            g_pZipListArchiveCallback.store(&globalListExtractFileCallbackForMain);
        break;
    }
}

void setContentCheckListCallback(ZipListArchiveCallback callback)
{
    g_contentCheckCallback.store(callback);
}

extern "C" {

void globalListExtractFileCallbackForMain(const char* pFileName, const char* pMDateTime, const char*, int32_t iType,
                                          int64_t dwSize, int64_t)
{
    appendToCurrentTree(pFileName, pMDateTime, iType, dwSize);
}

void globalListExtractFileCallbackForPreview(const char* pFileName, const char* pMDateTime, const char*,
                                             int32_t iType, int64_t dwSize, int64_t)
{
    appendToCurrentTree(pFileName, pMDateTime, iType, dwSize);
}

bool autoConvertStringCallback(const char* pContent, int32_t iContentLen, char32_t* pOutput,
                               int32_t iOutputCapacity)
{
    if (!pOutput || iOutputCapacity <= 0)
        return false;
    return globalDecodeEntryName(pContent, iContentLen, pOutput, iOutputCapacity);
}

bool convertGB18030ToUnicode(const char32_t* pContent, char32_t* pOutput, int32_t iOutputCapacity)
{
    if (!pContent || !pOutput)
        return false;
    QByteArray bytes;
    for (const char32_t* unit = pContent; *unit != 0; ++unit) {
        if (*unit > 0xFF)
            return false;
        bytes.append(char(*unit));
    }
    const std::optional<QString> text =
        globalDecodeText(bytes, StringEncodings::fromBaseEncoding(StringEncodings::kBaseGB18030));
    if (!text)
        return false;
    return writeScalars(*text, pOutput, iOutputCapacity);
}

void ProcessZipGetPassword(char*, int32_t)
{
    // The engine zeroes the buffer before the call: leaving it untouched answers the empty password.
    // Every command that may need a password carries its own "-p" switch.
}

}  // extern "C"
