#pragma once

// The extract callback of one archive: hands each item's data to the extraction writer (or checks
// it in test mode), reports progress into the result record, polls the cancel flag and counts
// item results.

#include "engine/extract_writer.h"
#include "engine/hash_bundle.h"
#include "engine/plugin/com_object.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace brambole::engine {

struct ExtractCounters {
    uint64_t files = 0;
    uint64_t folders = 0;
    uint64_t size = 0;       // unpacked bytes of the items done
    uint64_t itemErrors = 0;
};

// Item results of this engine's own, beyond the plug-in's: an item whose data has no listed check
// to compare with, and an encrypted RAR item that no codec here can decrypt.
inline constexpr plugin::Int32 kOpResUnchecked = 100;
inline constexpr plugin::Int32 kOpResEncryptedRar = 101;

// The text of an item's failed operation result ("CRC Failed", "Headers Error", ...); for an
// encrypted item, data and CRC errors point at the password.
std::string operationResultText(plugin::Int32 result, bool encrypted);

// What a handler's success for an item is worth by the bytes it gave: a handler that ends an item
// early (or runs on) without saying so made a short (or long) file. `listed` is the size the item was
// listed with, `decoded` the size the handler gives once the item is decoded. A stream format learns
// its true size only then: a gzip lists what its last member's trailer holds, modulo 4 GiB, which
// bounds nothing for a file of several members or of 4 GiB and more, while a 7z, zip or tar item's
// listed size is its true size and stays so.
plugin::Int32 writtenSizeResult(uint64_t written, uint64_t listed, std::optional<uint64_t> decoded);

// The console's text for an item that failed: "ERROR: Error #" and the plug-in's result number (this
// engine's own results in words). A wrong password (result 9) also sets the password result in the
// result record, whether the text is shown or not.
void SetExtractErrorMessage(plugin::Int32 opRes, std::string& dest);

class CExtractCallbackConsole final
    : public plugin::ComObject<plugin::IArchiveExtractCallback, plugin::ICryptoGetTextPassword,
                               plugin::IArchiveExtractCallbackMessage2> {
public:
    // writer is null in test mode. fullPaths false ("e") keeps only the last component of each path.
    // reportProgress false when several archives share the counters (the driver reports then).
    CExtractCallbackConsole(plugin::IInArchive* archive, ExtractWriter* writer, bool passwordDefined,
                            std::wstring password, bool fullPaths, bool reportProgress, std::wstring defaultPath);
    ~CExtractCallbackConsole() override;

    HRESULT SetTotal(plugin::UInt64 total) override;
    HRESULT SetCompleted(const plugin::UInt64* completed) override;
    HRESULT GetStream(plugin::UInt32 index, plugin::ISequentialOutStream** out, plugin::Int32 mode) override;
    HRESULT PrepareOperation(plugin::Int32 mode) override;
    HRESULT SetOperationResult(plugin::Int32 result) override;
    HRESULT CryptoGetTextPassword(plugin::BSTR* password) override;
    // A result the handler reports outside an item's own: the 7z handler's for a block whose items were
    // all written and whose data then failed (a broken end of its stream). A failure is an item error,
    // told by its number and the item's name, or "#" and the block's number.
    HRESULT ReportExtractResult(plugin::UInt32 indexType, plugin::UInt32 index, plugin::Int32 result) override;

    // "-so": the data of every file goes to standard output, one item after another in the
    // archive's order, and nothing is written to disk (the callback has no writer then).
    void setDataToStandardOutput() { m_toStandardOutput = true; }
    // For a handler that finds its items only while it extracts them (an archive read once from
    // standard input): the items `selected` refuses are skipped and not counted.
    void setItemSelection(std::function<bool(plugin::UInt32)> selected) { m_selected = std::move(selected); }
    // "-spe": every item is below the folder `root`, which bears the output folder's own name: the
    // paths are written without it (the folder item itself is the output folder).
    void setRemovedRoot(std::string root) { m_removedRoot = std::move(root); }
    // "-spf": an item whose path is absolute is written at that path, through `writer` (a writer
    // whose destination is "/", which outlives the callback), with its folders ("e" included); ".."
    // parts are still dropped. Other items go to the output folder.
    void setAbsoluteWriter(ExtractWriter* writer) { m_absoluteWriter = writer; }
    // The archive file's modification time, which an item that stores none is given (as the front end
    // gives it; an archive read from standard input has none, and such items keep the time they are
    // written at).
    void setArchiveMTime(const timespec& mtime) { m_archiveMTime = mtime; }
    // "-bb": the output log level.
    void setLogLevel(int level) { m_logLevel = level; }
    // "-scrc": every item extracted or tested also goes through `hashes` (which outlives the callback).
    void setHashBundle(HashBundle* hashes) { m_hashes = hashes; }

    // The password is known to be right (the archive's opening took it, its names being encrypted):
    // a data or CRC failure of an encrypted item is then the item's damage.
    void setPasswordProven() { m_passwordProven = true; }
    // The handler checks the password item by item and refuses a wrong one as such (zip): a data or
    // CRC failure after an item's check is the item's damage, unless that check is ZipCrypto's single
    // byte, which one wrong password in 256 passes.
    void setPasswordCheckedPerItem() { m_passwordCheckedPerItem = true; }
    // After the archive's items: records the password result when encrypted items failed as a wrong
    // password would and no item decoded with that password.
    void settlePasswordFailures();
    // The item in flight when the plug-in stopped (cancel): its partial file is removed.
    void abortInFlight();
    const ExtractCounters& counters() const { return m_counters; }
    // Whether an item asked for a password (one that was not given makes the item fail).
    bool passwordWasAsked()
    {
        std::lock_guard lock(m_mutex);
        return m_passwordAsked;
    }
    // Counts an error that happened outside an item result (links refused at the end) and notes it
    // in the result record under the item's name ("" when the text names the item itself).
    // `leftOut`: refused on purpose rather than failed. `console`, when not empty, is the error
    // stream's line in place of the text.
    void addItemError(const std::string& name, const std::string& text, bool leftOut = false,
                      const std::string& console = {});

    // RAR items the plug-in reports it cannot decode, or continued from a volume before the one
    // opened, are set aside (their empty file removed, no error counted) for a second reader that calls this callback again for each of them
    // (rar_items.h). `all` sets aside every item with data, whatever the plug-in said.
    void setAsideUndecodable(bool enable, bool all);
    // RAR: whether a codec here decrypts an encrypted item (by the plug-in's index). For the others
    // no password is asked and the item fails as one that cannot be extracted here.
    void setEncryptedDecodable(std::function<bool(plugin::UInt32)> decodable);
    // The items set aside, in the plug-in's order; setting aside stops.
    std::vector<plugin::UInt32> takeSetAside();
    // The second reader's own words for why the current item failed, told after the result's text
    // ("Data Error (File CRC error)"); the next item starts without any.
    void setResultReason(std::string reason);

private:
    void itemError(const std::string& name, const std::string& text, bool leftOut = false,
                   const std::string& console = {});
    // Counts a failed operation result, notes it for the engine's callers and tells it on the error
    // stream with the name it concerns.
    void resultError(plugin::Int32 result, const std::string& name, bool wrongPassword, const std::string& reason);
    // An item's error while the handler extracts: told between two break checks, whose result goes
    // back to the handler.
    HRESULT messageError(const std::string& name, const std::string& text);
    uint64_t sizeAfterDecoding();
    // The item's stream, through the hashers when they are asked for; `stream` may be null (the data
    // is only hashed then).
    plugin::ISequentialOutStream* hashed(plugin::ISequentialOutStream* stream);
    std::optional<uint64_t> sizeOnceDecoded();

    std::mutex m_mutex;
    plugin::IInArchive* m_archive;
    ExtractWriter* m_outputWriter;
    ExtractWriter* m_absoluteWriter = nullptr;
    ExtractWriter* m_writer;  // the current item's: the output folder's or the absolute one
    std::string m_removedRoot;
    std::optional<timespec> m_archiveMTime;
    int m_logLevel = 0;
    bool m_passwordDefined;
    std::wstring m_passwordText;
    bool m_passwordAsked = false;
    bool m_passwordProven = false;
    bool m_passwordCheckedPerItem = false;
    bool m_itemCheckProves = false;  // the item in flight passed a check that proves its password
    bool m_passwordSuspected = false;
    bool m_fullPaths;
    bool m_reportProgress;
    std::wstring m_defaultPath;
    ExtractCounters m_counters;
    bool m_setAside = false;
    bool m_setAsideAll = false;
    std::vector<plugin::UInt32> m_setAsideItems;
    std::function<bool(plugin::UInt32)> m_encryptedDecodable;
    bool m_toStandardOutput = false;
    std::function<bool(plugin::UInt32)> m_selected;
    HashBundle* m_hashes = nullptr;
    // The current item.
    plugin::UInt32 m_index = 0;
    std::string m_path;
    bool m_encrypted = false;
    bool m_isDir = false;
    bool m_hasSize = false;
    uint64_t m_size = 0;
    uint64_t m_written = 0;  // bytes the handler gave the writer
    bool m_locked = false;   // encrypted, and no codec here decrypts it
    bool m_continued = false;  // begun in a volume before the one opened: the plug-in has only its end
    bool m_writing = false;
    bool m_counting = false;  // test mode: the data is counted only
    bool m_streaming = false;  // the data goes to standard output
    bool m_skipped = false;    // not selected
    bool m_hashing = false;    // the item goes through the hashers
    bool m_failed = false;  // counted already (an error or a deferred link)
    std::string m_reason;
};


}  // namespace brambole::engine
