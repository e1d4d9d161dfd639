#pragma once

// Entry names stored as bytes in an undeclared legacy encoding, decoded once per archive.
//
// A name is raw bytes when the handler says so in its own way: a zip name arrives one unit per
// stored byte unless it has the UTF-8 flag or the handler took it from an Info-ZIP Unicode Path
// field whose check sum matched; cpio, ar, lha and cab names arrive one unit per stored byte and
// nothing marks them, so every name of such an archive whose units are all bytes is bytes (the
// decision reads them as UTF-8 when all of them are; a cab or lha name stored as Unicode whose
// characters all lie below U+0100 cannot be told from bytes and goes with them); the tar and ext
// handlers read names as UTF-8 and hand every byte that is not UTF-8 over as a byte escape
// (U+EF00 + byte), so such a name without an escape is the text that was stored, whatever code
// points it holds (C1 controls included), until one name of the archive holds an escape: then every
// non-ASCII name of it is bytes read as UTF-8, and goes to the decision as those bytes. An ISO image
// without a Joliet tree hands every name over one unit per stored byte: a name whose bytes are UTF-8
// is that text (Rock Ridge names), every other one is bytes. Formats that store names as Unicode
// (7z, wim, NTFS, UDF, RAR 5, xar, HFS, APFS, CHM, compound documents, an ISO image read from its
// Joliet tree) hold no byte names. The handlers of other formats hand legacy names over one unit
// per stored byte, unmarked: a name of units below 256 that spell valid UTF-8 is that UTF-8, and
// once a name of such units holds a C1 control (U+0080 to U+009F), every such name of the archive
// is bytes.
// Every other name is real Unicode and is never decoded again (a 7z name "àéî" stays as it is).
//
// The first time a path of an archive is read, all its raw names are gathered and handed to the
// application in one call, so that one code page is chosen for the whole archive: a folder and the
// entries inside it always read alike, in the listing and in the extraction. A raw name that nothing
// decodes keeps its bytes: its path components that are UTF-8 text read as such, the others keep
// their bytes, listed and written to disk alike. So in an archive where one legacy name defeats every
// code page, the names stored in UTF-8 still read right.
//
// Zip says more than other formats: a name without the UTF-8 flag whose local header carries an
// Info-ZIP Unicode Path field made for it takes the field's name (the handler reads the field only in
// the central directory), and one that no code page decides reads in code page 437, the format's
// own, instead of keeping its bytes (its components that are UTF-8 text read as such).
//
// A decoded name never holds a C1 control (U+0080 to U+009F) unless it is the UTF-8 text of the
// stored bytes: UTF-8 spells each in two bytes that a writer stored as they are, while a code page
// read wrongly shows them. So zip names stored as UTF-8 without the flag read as that text, also
// where one of them holds a C1 control.

#include "engine/plugin/plugin_interfaces.h"

#include <optional>
#include <string>
#include <string_view>

namespace brambole::engine {

using namespace brambole::plugin;

// Called when an archive level is opened and before it is closed; formatName is the handler's name
// ("zip", "tar", ...), stream the one the handler opened (zip names may need their local headers).
// An archive whose paths are read without having been registered counts as a format of no known kind.
void registerArchiveNames(IInArchive* archive, IInStream* stream, const std::string& formatName);
void forgetArchiveNames(IInArchive* archive);
// Drops what every archive left, but for the archives pinned: at the start and at the end of each
// command.
void forgetAllArchiveNames();
// A pinned archive's names outlive the command: it is kept open for the next one (kept_archive.h).
// Closing it forgets them all the same.
void pinArchiveNames(IInArchive* archive, bool pinned);

// Whether a name is ASCII alone: such a name reads alike in every legacy encoding and is never raw.
bool isAscii(std::wstring_view text);

// The path of item index when its name is raw bytes: the decoded name, or the stored bytes as byte
// escapes. No value when the handler's path stands as it was read.
std::optional<std::wstring> rawItemName(IInArchive* archive, UInt32 index);

// A link target of the archive as it is written to disk: its stored bytes, except that each path
// component that is a decoded component of the archive's names takes its decoded form, so that a
// link still names the entry it named.
std::string linkTargetOnDisk(IInArchive* archive, std::wstring_view target);

}  // namespace brambole::engine
