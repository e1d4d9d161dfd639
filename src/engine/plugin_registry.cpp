/*
 * Builds the table of archive formats, codecs and hashers by loading plug-in libraries from a
 * folder and asking each for its exported properties. Each library is kept in `m_libraries`, and
 * every format, codec or hasher it adds stores that library's index, so the `create*` methods can
 * later call back into the right library's factory. `load` clears all state and rebuilds it.
 * `setCaseSensitive` only affects libraries loaded after it is called. The `find*` and `create*`
 * methods are meaningful only after `load`, and the `find*` results are the indexes that the
 * `create*` methods take.
 */
#include "engine/plugin_registry.h"

#include "engine/console.h"
#include "engine/text_convert.h"
#include "engine/plugin/property_ids.h"
#include "engine/plugin/variant.h"

#include <cstring>

#ifndef BRAMBOLE_PLUGIN_DIR
// Fallback when the build does not set the folder; `pluginFolder` still appends a trailing '/' if
// this value lacks one.
#define BRAMBOLE_PLUGIN_DIR "/usr/lib/p7zip/"
#endif

namespace brambole::engine {

namespace {

// Splits only on single spaces and drops empty runs, so L" tar  tgz " gives {"tar", "tgz"}. Each
// wchar_t is taken as one code point and appended as UTF-8.
std::vector<std::string> splitWords(std::wstring_view text)
{
    std::vector<std::string> words;
    std::string current;
    for (wchar_t c : text) {
        if (c == L' ') {
            if (!current.empty())
                words.push_back(std::move(current));
            current.clear();
        } else {
            appendUtf8(current, static_cast<char32_t>(c));
        }
    }
    if (!current.empty())
        words.push_back(std::move(current));
    return words;
}

// A class id is either absent or a 16-byte binary value; anything else is malformed.
HRESULT readClassId(const PropVariant& value, GUID& id, bool& present)
{
    // Reset first, so the caller sees `present == false` both for an empty value and for a
    // malformed one.
    present = false;
    if (value.isEmpty())
        return S_OK;
    // Only a non-null BSTR of exactly sizeof(GUID) bytes (16) is accepted; any other type or
    // length fails.
    if (value.vt != VT_BSTR || !value.bstrVal || bstrByteLength(value.bstrVal) != sizeof(GUID))
        return E_FAIL;
    std::memcpy(&id, value.bstrVal, sizeof(GUID));
    present = true;
    return S_OK;
}

}  // namespace

bool FormatInfo::hasExtension(std::string_view ext) const
{
    for (const auto& e : extensions)
        if (equalsIgnoreAsciiCase(e, ext))
            return true;
    return false;
}

std::string PluginRegistry::pluginFolder()
{
    std::string folder = BRAMBOLE_PLUGIN_DIR;
    // For example, "/opt/plugins" becomes "/opt/plugins/", and an empty setting becomes "/".
    if (folder.empty() || folder.back() != '/')
        folder.push_back('/');
    return folder;
}

HRESULT PluginRegistry::load(const std::string& folder)
{
    // Everything is cleared together because formats, codecs and hashers hold indexes into
    // `m_libraries`; stale entries would point at the wrong library.
    m_libraries.clear();
    m_formats.clear();
    m_codecs.clear();
    m_hashers.clear();
    m_mainLibraryError.clear();

    // A main library that cannot be opened still yields S_OK here. Only a failing property query
    // inside `loadLibrary` stops the load.
    HRESULT status = loadLibrary(folder + kMainLibraryName, true);
    if (status != S_OK)
        return status;
    // The extension name is nullptr, so this branch is skipped and only the main library is
    // loaded.
    if (kExtendLibraryName) {
        status = loadLibrary(folder + kExtendLibraryName, false);
        if (status != S_OK)
            return status;
    }
    // SetCodecs would share the codecs of several libraries with each other; with one library there
    // is nothing to share, as with the classic front end when only one library is used.
    return S_OK;
}

HRESULT PluginRegistry::loadLibrary(const std::string& path, bool isMain)
{
    std::string error;
    const PluginLibrary* lib = loadPluginLibrary(path, error);
    // An unloadable library is reported and skipped. For the main library the bare name is kept,
    // e.g. "/usr/lib/p7zip/7z.so" gives "7z.so".
    if (!lib) {
        g_StdStream << "Can't load '" << path << "' (" << error << ")\n";
        if (isMain) {
            const auto slash = path.rfind('/');
            m_mainLibraryError = path.substr(slash == std::string::npos ? 0 : slash + 1);
        }
        return S_OK;
    }
    if (!lib->createObject)
        return S_OK;  // not a plug-in we can use: left out silently
    // Passed before any object is created, and only when the command line asked for a change.
    if (m_caseSensitiveChange && lib->setCaseSensitive)
        lib->setCaseSensitive(m_caseSensitive ? 1 : 0);

    // The record is pushed first so that `index` is valid for the codecs, hashers and formats that
    // `loadCodecs` and `loadFormats` add.
    m_libraries.push_back(LibraryRecord{lib, {}});
    const int index = static_cast<int>(m_libraries.size()) - 1;
    const size_t codecsBefore = m_codecs.size() + m_hashers.size();
    const size_t formatsBefore = m_formats.size();
    HRESULT status = loadCodecs(index);
    if (status == S_OK)
        status = loadFormats(index);
    // If the library added nothing, its record is removed again. Because it is the last element,
    // no stored index refers to it.
    const bool used = m_codecs.size() + m_hashers.size() != codecsBefore || m_formats.size() != formatsBefore;
    if (!used)
        m_libraries.pop_back();
    return status;
}

HRESULT PluginRegistry::loadCodecs(int libraryIndex)
{
    const PluginLibrary* lib = m_libraries[libraryIndex].library;
    // A library without the method-property export contributes no codecs. Without a count export
    // it is taken to hold exactly one method, index 0.
    if (lib->getMethodProperty) {
        UInt32 count = 1;
        if (lib->getNumberOfMethods) {
            const HRESULT status = lib->getNumberOfMethods(&count);
            if (status != S_OK)
                return status;
        }
        for (UInt32 i = 0; i < count; ++i) {
            CodecInfo codec;
            codec.methodIndex = i;
            codec.libraryIndex = libraryIndex;
            PropVariant value;
            // A failing or malformed encoder or decoder class id aborts the whole load. Missing
            // names and ids only leave their defaults ("" and 0).
            HRESULT status = lib->getMethodProperty(i, kMethodEncoder, value.put());
            if (status == S_OK)
                status = readClassId(value, codec.encoder, codec.hasEncoder);
            if (status != S_OK)
                return status;
            status = lib->getMethodProperty(i, kMethodDecoder, value.put());
            if (status == S_OK)
                status = readClassId(value, codec.decoder, codec.hasDecoder);
            if (status != S_OK)
                return status;
            if (lib->getMethodProperty(i, kMethodName, value.put()) == S_OK)
                codec.name = wideToUtf8(value.string());
            if (lib->getMethodProperty(i, kMethodID, value.put()) == S_OK)
                codec.id = value.unsignedValue().value_or(0);
            m_codecs.push_back(std::move(codec));
        }
    }
    if (lib->getHashers) {
        IHashers* raw = nullptr;
        // The IHashers object is adopted and later moved into the library record, because
        // `createHasher` needs it after loading. `hasher.index` is the position inside that
        // object.
        if (lib->getHashers(&raw) == S_OK && raw) {
            auto hashers = ComPtr<IHashers>::adopt(raw);
            const UInt32 count = hashers->GetNumHashers();
            for (UInt32 i = 0; i < count; ++i) {
                HasherInfo hasher;
                hasher.index = i;
                hasher.libraryIndex = libraryIndex;
                PropVariant value;
                if (hashers->GetHasherProp(i, kMethodName, value.put()) == S_OK)
                    hasher.name = wideToUtf8(value.string());
                if (hashers->GetHasherProp(i, kMethodID, value.put()) == S_OK)
                    hasher.id = value.unsignedValue().value_or(0);
                if (hashers->GetHasherProp(i, kMethodDigestSize, value.put()) == S_OK)
                    hasher.digestSize = static_cast<UInt32>(value.unsignedValue().value_or(0));
                m_hashers.push_back(std::move(hasher));
            }
            m_libraries[libraryIndex].hashers = std::move(hashers);
        }
    }
    return S_OK;
}

HRESULT PluginRegistry::loadFormats(int libraryIndex)
{
    const PluginLibrary* lib = m_libraries[libraryIndex].library;
    // A library without GetHandlerProperty2 may still hold one format, whose properties the older
    // export gives without an index.
    if (!lib->getHandlerProperty2 && !lib->getHandlerProperty)
        return S_OK;
    // Prefers the indexed export. With only the older export the index is ignored, and `count`
    // stays 1 because the format count is read only alongside the indexed export.
    const auto property = [lib](UInt32 index, PROPID id, PROPVARIANT* value) {
        return lib->getHandlerProperty2 ? lib->getHandlerProperty2(index, id, value)
                                        : lib->getHandlerProperty(id, value);
    };
    UInt32 count = 1;
    if (lib->getHandlerProperty2 && lib->getNumberOfFormats) {
        const HRESULT status = lib->getNumberOfFormats(&count);
        if (status != S_OK)
            return status;
    }
    for (UInt32 i = 0; i < count; ++i) {
        FormatInfo format;
        format.libraryIndex = libraryIndex;
        format.indexInLibrary = i;
        PropVariant value;

        if (property(i, kHandlerClassID, value.put()) != S_OK || value.vt != VT_BSTR)
            continue;  // a format without a readable class id is left out
        bool present = false;
        // A class id that is a BSTR but not 16 bytes fails the whole load. This differs from a
        // missing class id, which only skips the format.
        if (readClassId(value, format.classId, present) != S_OK || !present)
            return E_FAIL;

        // Name, extensions, flags, signature and offset are required: a failing query returns at
        // once, and formats already pushed stay registered.
        HRESULT status = property(i, kHandlerName, value.put());
        if (status != S_OK)
            return status;
        format.name = wideToUtf8(value.string());

        status = property(i, kHandlerExtension, value.put());
        if (status != S_OK)
            return status;
        // For example, "tar tgz" yields {"tar", "tgz"}.
        format.extensions = splitWords(value.string());
        status = property(i, kHandlerAddExtension, value.put());
        if (status != S_OK)
            return status;
        format.addExtensions = splitWords(value.string());

        // The update capability is optional; when it is absent or not a boolean the format is
        // treated as read-only.
        if (property(i, kHandlerUpdate, value.put()) == S_OK)
            format.canUpdate = value.boolean().value_or(false);

        status = property(i, kHandlerFlags, value.put());
        if (status != S_OK)
            return status;
        // A VT_UI4 value is the whole flag word. Otherwise each bit is set only when its boolean
        // property reads true.
        if (value.vt == VT_UI4) {
            format.flags = value.ulVal;
        } else {
            // Older libraries report the three booleans instead of the flag word.
            auto flagOf = [&](PROPID id, UInt32 bit) {
                if (property(i, id, value.put()) == S_OK && value.boolean().value_or(false))
                    format.flags |= bit;
            };
            flagOf(kHandlerKeepName, kHandlerFlagKeepName);
            flagOf(kHandlerAltStreams, kHandlerFlagAltStreams);
            flagOf(kHandlerNtSecure, kHandlerFlagNtSecure);
        }

        status = property(i, kHandlerSignature, value.put());
        if (status != S_OK)
            return status;
        // The single signature wins. The multi-signature property is read only when the single one
        // is empty.
        std::string signature = value.bytes();
        if (!signature.empty()) {
            format.signatures.push_back(std::move(signature));
        } else {
            status = property(i, kHandlerMultiSignature, value.put());
            if (status != S_OK)
                return status;
            // A sequence of (one length byte, that many bytes).
            const std::string multi = value.bytes();
            // For example, bytes {2,'P','K',3,'R','a','r'} give "PK" and "Rar". A zero length, or
            // a length running past the end, stops parsing but keeps the signatures already found.
            for (size_t pos = 0; pos < multi.size();) {
                const size_t length = static_cast<unsigned char>(multi[pos++]);
                if (length == 0 || pos + length > multi.size())
                    break;
                format.signatures.push_back(multi.substr(pos, length));
                pos += length;
            }
        }

        status = property(i, kHandlerSignatureOffset, value.put());
        if (status != S_OK)
            return status;
        // A missing or non-numeric offset means the signature starts at byte 0.
        format.signatureOffset = static_cast<UInt32>(value.unsignedValue().value_or(0));

        // The IsArc check is optional; when it is absent, `isArc` stays nullptr.
        if (lib->getIsArc) {
            IsArcFunc isArc = nullptr;
            if (lib->getIsArc(i, &isArc) == S_OK)
                format.isArc = isArc;
        }
        m_formats.push_back(std::move(format));
    }
    return S_OK;
}

// The first match wins, so with duplicate names the entry loaded first (the main library's) is
// found.
int PluginRegistry::findFormat(std::string_view name) const
{
    for (size_t i = 0; i < m_formats.size(); ++i)
        if (equalsIgnoreAsciiCase(m_formats[i].name, name))
            return static_cast<int>(i);
    return -1;
}

int PluginRegistry::findCodec(std::string_view name) const
{
    // Same first-match rule as `findFormat`, over the codec list.
    for (size_t i = 0; i < m_codecs.size(); ++i)
        if (equalsIgnoreAsciiCase(m_codecs[i].name, name))
            return static_cast<int>(i);
    return -1;
}

int PluginRegistry::findHasher(std::string_view name) const
{
    // Same first-match rule as `findFormat`, over the hasher list.
    for (size_t i = 0; i < m_hashers.size(); ++i)
        if (equalsIgnoreAsciiCase(m_hashers[i].name, name))
            return static_cast<int>(i);
    return -1;
}

HRESULT PluginRegistry::createInArchive(int formatIndex, ComPtr<IInArchive>& archive) const
{
    // Reset first, so the output holds nothing on every failure path.
    archive.reset();
    // Also rejects the -1 returned by `findFormat`.
    if (formatIndex < 0 || static_cast<size_t>(formatIndex) >= m_formats.size())
        return E_INVALIDARG;
    const FormatInfo& format = m_formats[formatIndex];
    return m_libraries[format.libraryIndex].library->createObject(&format.classId, &IInArchive::iid,
                                                                  archive.putVoid());
}

HRESULT PluginRegistry::createOutArchive(int formatIndex, ComPtr<IOutArchive>& archive) const
{
    archive.reset();
    if (formatIndex < 0 || static_cast<size_t>(formatIndex) >= m_formats.size())
        return E_INVALIDARG;
    const FormatInfo& format = m_formats[formatIndex];
    // A read-only format is refused without calling into the library.
    if (!format.canUpdate)
        return E_NOTIMPL;
    return m_libraries[format.libraryIndex].library->createObject(&format.classId, &IOutArchive::iid,
                                                                  archive.putVoid());
}

HRESULT PluginRegistry::createDecoder(int codecIndex, ComPtr<ICompressCoder>& coder) const
{
    coder.reset();
    if (codecIndex < 0 || static_cast<size_t>(codecIndex) >= m_codecs.size())
        return E_INVALIDARG;
    const CodecInfo& codec = m_codecs[codecIndex];
    const PluginLibrary* lib = m_libraries[codec.libraryIndex].library;
    // The library's own decoder export, keyed by method index, is preferred. The class-id route is
    // used only when that export is absent.
    if (lib->createDecoder)
        return lib->createDecoder(codec.methodIndex, &ICompressCoder::iid, coder.putVoid());
    if (!codec.hasDecoder)
        return E_NOTIMPL;
    return lib->createObject(&codec.decoder, &ICompressCoder::iid, coder.putVoid());
}

HRESULT PluginRegistry::createEncoder(int codecIndex, ComPtr<ICompressCoder>& coder) const
{
    coder.reset();
    if (codecIndex < 0 || static_cast<size_t>(codecIndex) >= m_codecs.size())
        return E_INVALIDARG;
    const CodecInfo& codec = m_codecs[codecIndex];
    const PluginLibrary* lib = m_libraries[codec.libraryIndex].library;
    // Same order as `createDecoder`: method-index export first, then the encoder class id.
    if (lib->createEncoder)
        return lib->createEncoder(codec.methodIndex, &ICompressCoder::iid, coder.putVoid());
    if (!codec.hasEncoder)
        return E_NOTIMPL;
    return lib->createObject(&codec.encoder, &ICompressCoder::iid, coder.putVoid());
}

HRESULT PluginRegistry::createHasher(int hasherIndex, ComPtr<IHasher>& hasher) const
{
    hasher.reset();
    if (hasherIndex < 0 || static_cast<size_t>(hasherIndex) >= m_hashers.size())
        return E_INVALIDARG;
    const HasherInfo& info = m_hashers[hasherIndex];
    const auto& hashers = m_libraries[info.libraryIndex].hashers;
    // A library record without an IHashers object cannot create hashers, so E_NOTIMPL is returned.
    if (!hashers)
        return E_NOTIMPL;
    // `info.index` is the hasher's position within its own library's IHashers, not in `m_hashers`.
    return hashers->CreateHasher(info.index, hasher.put());
}

}  // namespace brambole::engine
