#pragma once

#include "engine/extract_folder_attributes.h"
#include "engine/unique_fd.h"

#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace brambole::engine {

class OverwriteQuestion;
struct OverwriteEntry;

// One item as the extraction hands it to the writer. The path is the item's path inside the
// archive ('/' separators), decoded to UTF-8; the writer alone decides where it lands on disk.
struct ExtractItem {
    std::string path;
    bool isDir = false;
    // A Unix mode to apply: the archive stores one with the type of a file or a folder.
    bool hasMode = false;
    uint32_t mode = 0;
    // The Windows read-only attribute, used when no Unix mode is stored (a typeless one counts).
    bool readOnly = false;
    // Shown by the overwrite question.
    bool hasSize = false;
    uint64_t size = 0;
    bool hasMTime = false;
    timespec mtime{};
    // The modification time is the archive file's own, given to an item that stores none: it is set,
    // but the overwrite question shows the item as having no time.
    bool mtimeOfArchive = false;
    bool hasATime = false;
    timespec atime{};
    // A symbolic link: either the target is known from the item's properties (tar) or the item's
    // data is the target (7z, zip: a file whose Unix mode says link).
    bool isSymlink = false;
    bool symlinkTargetInData = false;
    // The data is a Windows reparse buffer (reparse_link.h): a link when it is a sound one, else the
    // item's content, written as a file's and told as an item error.
    bool reparseData = false;
    std::string symlinkTarget;
    // A hard link to another item of the archive (tar).
    std::string hardLinkTarget;
    // The item's number in the archive, when the caller has one: an item begun again (a RAR item that
    // the second reader reads after the plug-in failed it) keeps the answer the question got for it.
    std::optional<uint32_t> index;
};

enum class ExistingFiles {
    Refuse,   // an existing file is an item error
    // No "-y" or "-ao": the overwrite question settles each existing entry, and an answer for all
    // becomes the mode for the rest; without a question, as Refuse.
    Ask,
    Replace,  // "-y": an existing file or link is replaced by the new one (never a folder)
    Skip,     // existing files are left alone
    RenameNew,       // "-aou": the extracted item takes the first free name "name_1.ext", "name_2.ext", ...
    RenameExisting,  // "-aot": the existing item is moved to that free name and the new one takes its place
};

// An item error of the writer's finish(): a link that was refused or could not be made.
struct LinkError {
    // What the application is told; it names the link.
    std::string reason;
    // The console's line where the reference command has words of its own for the error, else "".
    std::string console;
    // The link's path when it was refused for leading out of the destination (left out on
    // purpose), else "".
    std::string leftOutPath;
};

// The first name "stem_N.ext" (N from 1) that `exists` says is free, the extension being the part
// from the name's last dot: "a.txt" gives "a_1.txt", "noext" gives "noext_1".
std::string autoRenamedName(const std::string& name, const std::function<bool(const std::string&)>& exists);

// Writes extracted items below one destination folder and never outside it:
// - each path is reduced to its plain components: empty, "." and ".." components are dropped and
//   an absolute path becomes relative;
// - every folder on the way is opened relative to the destination with O_NOFOLLOW, so no file is
//   ever written through a link, whether the link came from the archive or was already there;
// - files are created exclusively; a replacement is written under a temporary name beside the
//   old entry and renamed over it only once it is whole, so that a failed or cancelled item leaves
//   the old entry as it was (a link is replaced, never followed);
// - under Ask, the answer to the overwrite question settles an existing entry as Replace, Skip or
//   RenameNew would, so the user's entry is never lost whatever is answered. Each item is asked about
//   once, when it meets what stands at its name: the entry on disk then (the user's, or an earlier
//   item of this run), or where nothing stands there, the link of this run waiting for the end;
// - under Replace, the later of two items of the same name wins, as with tar: a link that waits for
//   the end is dropped once a later file stands at its name (and still reported when it would
//   have been refused). In the other modes a later item of its name meets the link as it would in
//   the archive's order: it is skipped, takes a free name, or under Ask the question settles it;
//   RenameExisting never moves the run's own link aside as the user's, so that item fails. A folder
//   item never takes a link's place: it fails in every mode, and the items below it with it. A link
//   that a later link of its name replaces stays until that one stands: when the later one is
//   refused or cannot be made, the earlier one is made in its place. RenameNew gives a link its free
//   name when it is met, so that items of one name are numbered in the archive's order;
// - links are created last, after every file, and only when their target resolves inside the
//   destination (following the links already there); others are item errors. A hard link names
//   the item of this extraction that stood at its target's name when the link was met, whatever
//   later items of that name do: a file is held under a hidden name beside the link from that moment
//   (a later file of the name replaces the name, never the data), a link waiting for the end is the
//   one the hard link becomes a second name of, and is an item error when that link is not made. A
//   target this extraction had not written then is the file it writes under that name (or the free
//   name it takes), never an existing file that kept the name. A symbolic link keeps its target text as stored, as the
//   reference command does. A link to a folder that holds it (".", "..", the destination) is
//   refused too. An item whose path goes through the place of a link that waits for the end, where
//   nothing stands yet or what stands is moved aside for the link (RenameExisting), fails as it
//   would meet the link there in the archive's order (a link refused leaves its place free). Once
//   all are placed, every link made is checked again (a later link may have changed what an earlier
//   one passes through) and removed when it now leads out;
// - folder modes and times are applied at the very end, each folder after everything inside it, so
//   that writing files does not disturb the folder times; the owner always keeps reading, writing and
//   searching a folder.
// The writer is used by one extraction at a time; the plug-in calls it from its worker threads,
// one call after another.
class ExtractWriter {
public:
    // Stopped: the overwrite question was answered Quit or got no answer; the extraction ends.
    enum class Begin { Ok, Skipped, Failed, Stopped };

    ExtractWriter(std::string destination, ExistingFiles overwrite);
    ~ExtractWriter();
    ExtractWriter(const ExtractWriter&) = delete;
    ExtractWriter& operator=(const ExtractWriter&) = delete;

    // Creates the destination folder (and its parents) when missing and opens it.
    bool open(std::string& error);
    // "-snld" with a level of 20 or more: symbolic links are made whatever their target, one that
    // leads out of the destination ("../..") included; an absolute target is taken from the
    // destination, as the front end takes it. Nothing is ever written through them: they are made
    // after every file, and no later link is placed below one.
    void allowLinksLeadingOut() { linksMayLeadOut_ = true; }
    // "-spf": this writer writes the items whose paths are absolute, where they point (its
    // destination is "/"), and `output` the others, below the output folder. Links are judged as
    // without "-spf": a hard link names an item below the output folder, where the front end
    // resolves its target, and a symbolic link is made only when links may lead out, since from
    // where an absolute path puts it no folder of the output folder's is there to stay inside.
    void writeBesideOutput(ExtractWriter& output) { outputWriter_ = &output; }
    // The question of the Ask mode; the caller keeps it alive while the writer is used.
    void setOverwriteQuestion(OverwriteQuestion* question) { question_ = question; }

    // Starts an item. Folders are made at once; a file is created and receives write() calls;
    // links collect their target. On Failed, lastError() says why.
    Begin begin(const ExtractItem& item);
    bool write(const void* data, size_t size);
    // Ends the item that begin() started: closes the file and sets its mode and time. False (with
    // lastError) for a link whose target could not be taken. `complete` false (the data failed its
    // check) keeps the partial file of a new item but never lets it replace an existing one.
    bool end(bool complete = true);
    // An anti-item (a 7z update's record that the entry was deleted): nothing is written. A folder of
    // its name is removed when empty; an entry of a file's name is settled as an item of that name
    // would settle it: removed where it would be replaced (a folder only when empty), moved aside
    // under RenameExisting, kept otherwise. Folders on the way are neither made nor passed through a
    // link. Ok once settled (also with nothing there); Failed and Stopped as for begin().
    Begin remove(const ExtractItem& item);
    // Drops the item in flight: its partial file is removed (cancel).
    void abort();
    // Creates the deferred links, then applies folder modes and times; once, later calls do nothing.
    void finish();

    const std::string& lastError() const { return lastError_; }
    // The system's error number of the last failed write (ENOSPC for a full disk), else 0.
    int lastWriteErrno() const { return lastWriteErrno_; }
    // Item errors of finish(): links that were refused or could not be made.
    const std::vector<LinkError>& finishErrors() const { return finishErrors_; }
    bool inFlight() const { return current_.active; }
    // The mode for existing entries now: Ask turns into another mode once answered for all.
    ExistingFiles existingFiles() const { return overwrite_; }
    // Whether the overwrite question stopped the extraction. finish() then still makes the links met
    // before the question, where nothing stands (no question is asked any more); a question asked by
    // finish() itself stops the links after it.
    bool stopped() const { return stopped_; }

    // The plain components of an archive path: "", "." and ".." dropped.
    static std::vector<std::string> safeComponents(std::string_view path);

private:
    struct FileId {
        dev_t dev = 0;
        ino_t ino = 0;
        bool operator==(const FileId&) const = default;
    };
    struct FileIdHash {
        size_t operator()(const FileId& id) const { return std::hash<ino_t>()(id.ino) ^ (id.dev << 1); }
    };
    struct DeferredLink {
        std::vector<std::string> comps;
        // The item's own path (plain components joined), before a free name changed it.
        std::string key;
        std::optional<uint32_t> index;
        // The answer the question got for it when it was met.
        std::optional<ExistingFiles> answer;
        // A later file of the same name took its place.
        bool dropped = false;
        // A later link of the same name takes its place once that one stands; `fallback` is the
        // earlier link of the name this one took the place of, made when this one is not.
        bool superseded = false;
        size_t fallback = SIZE_MAX;
        std::string target;
        bool hard = false;
        // A hard link: the name its target was written under when the link was met, "" when it could
        // not be written; nothing when the target was not written yet (settled at the end).
        std::optional<std::string> targetName;
        // A hard link to a file of this run: the hidden name beside the link that holds that file
        // since the link was met, and the file it is. `pinError` is why it could not be held.
        std::string pinned;
        FileId pinnedId;
        int pinError = 0;
        // A hard link to a link that was waiting for the end when it was met: that link's place in links_.
        std::optional<size_t> secondNameOf;
        // Where it was made, for hard links that are second names of it.
        std::optional<std::vector<std::string>> placedAt;
        // Shown by the overwrite question, with the time.
        bool hasSize = false;
        uint64_t size = 0;
        bool hasMTime = false;
        timespec mtime{};
        bool mtimeOfArchive = false;
        bool hasATime = false;
        timespec atime{};
    };
    struct Current {
        bool active = false;
        bool linkData = false;
        std::vector<std::string> comps;
        UniqueFd fd;
        ExtractItem item;
        std::string linkBuffer;
        bool writeFailed = false;
        // A replacement: the data goes to `tempName` in `parent` until the item is whole.
        UniqueFd parent;
        std::string tempName;
        // RenameExisting: the name in `parent` the existing entry was moved to for this item.
        std::string asideName;
        // A link whose data is its target: its own path, and the answer the question got for it.
        std::string key;
        std::optional<ExistingFiles> answer;
    };

    // Ends an item whose data is a reparse buffer: a sound one becomes a link made at the end, any
    // other is written as the item's file and reported (false, lastError says why).
    bool endReparseData(Current cur, bool complete);
    int openDir(const std::vector<std::string>& comps, size_t count, bool create);
    void remember(const std::string& key, int fd, std::string_view parentKey);
    // Runs `make` (0 on success, errno set otherwise) under a fresh hidden name in `parent` and
    // returns that name, or "" with errno set.
    static std::string makeUnderTemporaryName(const std::function<int(const std::string&)>& make);
    // Renames the temporary entry over `name`; false with errno set when it cannot.
    static bool renameOver(int parent, const std::string& temporary, const std::string& name);
    // Whether an existing entry at `name` is one a new item may replace (anything but a folder).
    static bool replaceable(int parent, const std::string& name);
    // A link for `item` at `comps`, with what the question shows of it and the times it gets.
    static DeferredLink deferredLink(const ExtractItem& item, std::vector<std::string> comps);
    void deferLink(DeferredLink link);
    // Settles what a hard link names as its target stands when it is met: a file this run wrote is
    // held under a hidden name in the link's folder, a link waiting for the end becomes the one it is
    // a second name of, a target this run has not written is left to be found at the end.
    void pinHardLinkTarget(DeferredLink& link);
    // Whether this run made the entry (a file it wrote, or another name of one).
    bool madeHere(const struct stat& st) const { return made_.count(FileId{st.st_dev, st.st_ino}) > 0; }
    // Removes a hard link's hidden name, where it still holds the file it was made for.
    void unpin(DeferredLink& link);
    // Makes the link at `index`, or when it cannot be made the earlier link of its name it took the
    // place of, and so on; the others are told only when they would have been refused. After a Quit
    // (`stoppedBefore`) no answer given for them counts.
    void settleLinkChain(size_t index, bool stoppedBefore);
    // Whether the folders made of the first `count` components take the place of a link this run
    // keeps for the end, where nothing stands yet (or what stands is to be moved aside for it,
    // RenameExisting) and which its target does not refuse: in archive order the link would be
    // there, and the item would go through it or onto it. Such an item fails (lastError says why),
    // as it would meet that link; the link is made at the end. Nothing of this run made later in the
    // archive's order thus stands where a link goes, to be taken by the overwrite mode for the user's.
    bool meetsWaitingLinkOnTheWay(const std::vector<std::string>& comps, size_t count);
    // The links still waiting for the end at this path are dropped, the later item winning.
    void dropWaitingLinks(const std::vector<std::string>& comps);
    // A file or link whose name a link waiting for the end took earlier in the archive meets that link
    // as the mode (under Ask, the question's answer) would meet it there in archive order: Replace
    // lets the item take the place (a file drops the links once it stands, a link supersedes them),
    // Skip skips the item, RenameNew changes the last component to a free name. RenameExisting and
    // Refuse fail the item (lastError says why): the link is this run's, not the user's entry to be
    // moved aside. The question shows the entry on disk there, if any, else the link.
    Begin meetWaitingLinks(int parent, std::vector<std::string>& comps, const OverwriteEntry& incoming);
    // The first "name_N.ext" beside `comps` taken neither on disk nor by a waiting link, or "".
    std::string freeNameBeside(int parent, const std::vector<std::string>& comps);
    // Settles an existing entry at `name` by the rename modes: the new item's name (changed for
    // RenameNew), or "" with lastError set when no free name could be had. `movedAside` receives the
    // name the existing entry was moved to (RenameExisting).
    std::string renameForExisting(int parent, const std::string& name, const std::string& path,
                                  std::string* movedAside = nullptr);
    // What to do with the existing entry `name` in `parent` (at `path` below the destination) that
    // the item `incoming` meets: the answer the item got already, the mode, or under Ask the question's
    // answer (an answer for all becomes the mode). Nothing when the answer stops the extraction.
    std::optional<ExistingFiles> modeForExisting(int parent, const std::string& name, const std::string& path,
                                                 const OverwriteEntry& incoming);
    // The entry `name` in `parent` as the question shows it, or nothing when there is none.
    std::optional<OverwriteEntry> entryOnDisk(int parent, const std::string& name, const std::string& path) const;
    // The question about `existing`, under Ask: the answer the item got already, else the question's
    // for this item or for all (which becomes the mode); Refuse without a question; nothing when the
    // answer stops the extraction.
    std::optional<ExistingFiles> answerFor(const OverwriteEntry& existing, const OverwriteEntry& incoming);
    // The item now being settled, `index` its number, `answer` what it was answered already.
    void startItem(std::optional<uint32_t> index, std::optional<ExistingFiles> answer = std::nullopt);
    // The path the question shows for an entry at `path` below the destination.
    std::string shownExistingPath(const std::string& path) const;
    // RenameExisting: the user's entry moved aside to `aside` gets its own name back, once the new
    // entry this writer made at `name` (`madeNew`) that could not be completed is gone.
    static void putBack(int parent, const std::string& aside, const std::string& name, bool madeNew);
    bool lookup(const std::vector<std::string>& comps, struct stat& st);
    // `followed`, when given, receives the path of every link the walk followed.
    bool resolvesInside(std::vector<std::string>& cur, std::string_view target, int& budget, int depth,
                        std::vector<std::string>* followed = nullptr);
    // Why a symbolic link at `comps` with this target text is refused: it leads out of the
    // destination, or to a folder that holds the link (the destination, the link's own folder or one
    // on the way to it); nothing when it resolves to another place inside. `followed` as for
    // resolvesInside.
    std::optional<LinkError> refusedTarget(const std::vector<std::string>& comps, std::string_view target,
                                           std::vector<std::string>* followed = nullptr);
    // Without `place`, only whether the link would be refused (the same error), nothing made.
    bool makeLink(DeferredLink& link, LinkError& error, bool place = true);
    // A path below the destination as the link errors show it: from the root for a writer of
    // absolute paths.
    std::string shownPath(const std::vector<std::string>& comps) const;
    // A link refused for leading out of the destination, with the target text it has.
    static LinkError linkLeadsOut(const std::string& path, std::string_view target);
    // A hard link at `path` not made (`err` the system's reason), its target at `target`.
    LinkError hardLinkNotMade(std::string reason, const std::string& path, const std::string& target,
                              int err) const;
    // Every link this writer made, checked again where it stands: one that leads out of the
    // destination now (a link it passes through was replaced after it was checked) is removed
    // and reported. Repeated until no link goes, since a removal changes what others resolve to
    // (only those that passed through the removed link are checked again).
    // Returns the errors of the links removed.
    std::vector<LinkError> removeLinksLeadingOut();
    // A link made, at its place with `placedName` as its last component (the name its item was
    // written under, for hard links to it).
    void notePlacedLink(DeferredLink& link, const std::string& placedName);
    // Places a hard link with `make` (placeLink) and tells why when it cannot (`shownTarget` its
    // target's path as the console shows it).
    bool placeHardLink(DeferredLink& link, int parent, const OverwriteEntry& incoming, const std::string& shownTarget,
                       LinkError& error, const std::function<int(const std::string&)>& make);
    // Sets the stored times of the symbolic links made, once no check reads them any more (reading a
    // link sets its access time).
    void applyLinkTimes();
    // Records the name an item was written under when it is not its own (RenameNew), or "" when
    // the item could not be written for want of a free name, so that hard links to it name it.
    void noteWrittenName(const std::string& itemKey, const std::string& ownName, const std::string& writtenName);
    enum class Placed { Made, Skipped, Failed };
    // Runs `make` (0 on success, errno set otherwise) and settles an existing item of the name by the
    // overwrite mode (Ask: the question, about `incoming`); `error` is set only for a refusal.
    // `make` gets the name to use; RenameNew may change `name` to a free one.
    Placed placeLink(int parent, std::string& name, const std::string& path, const OverwriteEntry& incoming,
                     std::string& error, const std::function<int(const std::string&)>& make);
    void closeDirCache();
    // A folder removed from under the destination: its descriptor and those below it leave the cache,
    // so that a later item of its path makes the folder again instead of writing into the removed one.
    void forgetDir(const std::string& key);
    void fail(std::string text);
    mode_t permissionBits(uint32_t mode) const;

    std::string destination_;
    ExistingFiles overwrite_;
    OverwriteQuestion* question_ = nullptr;
    bool stopped_ = false;
    bool linksMayLeadOut_ = false;
    // "-spf": the writer of the output folder, beside which this one writes the absolute paths.
    ExtractWriter* outputWriter_ = nullptr;
    // Ask: item number -> the answer given for it alone.
    std::unordered_map<uint32_t, ExistingFiles> answered_;
    // The item being settled (begun, or a link being made at the end): its number and the answer the
    // question got for it, so that it is asked once.
    std::optional<uint32_t> itemIndex_;
    std::optional<ExistingFiles> itemAnswer_;
    mode_t umask_;
    UniqueFd root_;
    std::unordered_map<std::string, int> dirCache_;
    size_t dirCacheBytes_ = 0;
    Current current_;
    std::vector<DeferredLink> links_;
    // Every mode but Refuse: item path (plain components joined) -> the links in links_ waiting for the
    // end at that path.
    std::unordered_map<std::string, std::vector<size_t>> waitingLinks_;
    std::vector<std::vector<std::string>> placedLinks_;
    struct LinkTimes {
        std::vector<std::string> comps;
        std::array<timespec, 2> times;
    };
    std::vector<LinkTimes> linkTimes_;
    // Item path (plain components joined) -> the name it was written under, for the items that
    // took another name than their own.
    std::unordered_map<std::string, std::string> writtenNames_;
    // The files this run wrote, so that a hard link names one of them and never the user's file that
    // stands at its target's name.
    std::unordered_set<FileId, FileIdHash> made_;
    bool finished_ = false;
    FolderAttributes folders_;
    std::string lastError_;
    int lastWriteErrno_ = 0;
    std::vector<LinkError> finishErrors_;
};

}  // namespace brambole::engine
