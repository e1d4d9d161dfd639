/*
 * Declares the plug-in's COM-style interfaces as abstract structs, with their ids and the types of
 * the functions the library exports. Virtual methods are reached by slot, so declaration order is
 * the slot order and must not change. An interface that extends another names it as BaseInterface,
 * which ComObject follows so that a query for the base id gets the same pointer. Interfaces
 * without one are served only when a ComObject lists them itself.
 */
#pragma once

// The plug-in's interfaces, declared from the vtables its library exports. They are pure abstract
// classes with the methods only: this build's IUnknown has NO virtual destructor (module property 0
// is 0), so a destructor anywhere in an interface would shift every slot after Release. Classes that
// implement an interface may add their own virtual destructor; g++ puts it after the interface slots.
//
// Every interface id is {23170F69-40C1-278A-0000-00gg00ii0000}.

#include "engine/plugin/plugin_types.h"

namespace brambole::plugin {

// Only Data4 bytes 3 and 5 vary: makeIid(0x03, 0x03) for IInStream gives Data4 {0,0,0,3,0,3,0,0}.
constexpr GUID makeIid(Byte group, Byte id)
{
    return GUID{0x23170F69u, 0x40C1u, 0x278Au, {0, 0, 0, group, 0, id, 0, 0}};
}

// Gives each interface the static iid that ComObject::QueryInterface and ComPtr::query compare
// against; it is undefined below so the name does not leak into includers.
#define BRAMBOLE_IID(group, id) static constexpr GUID iid = makeIid(group, id)

// These three methods are the first three slots of every interface here, in this order.
struct IUnknown {
    // Not built by makeIid; ComObject answers this id with a pointer to its first listed
    // interface.
    static constexpr GUID iid = GUID{0, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
    virtual HRESULT QueryInterface(const GUID& iid, void** out) = 0;
    virtual UInt32 AddRef() = 0;
    virtual UInt32 Release() = 0;
};

// Base of the extract and update callbacks, which declare it as BaseInterface so a query for its
// id is answered too.
struct IProgress : IUnknown {
    BRAMBOLE_IID(0x00, 0x05);
    virtual HRESULT SetTotal(UInt64 total) = 0;
    virtual HRESULT SetCompleted(const UInt64* completed) = 0;
};

// --- streams ---

struct ISequentialInStream : IUnknown {
    BRAMBOLE_IID(0x03, 0x01);
    // May return fewer bytes than asked; 0 bytes means the end. processed may be null.
    virtual HRESULT Read(void* data, UInt32 size, UInt32* processed) = 0;
};

struct ISequentialOutStream : IUnknown {
    BRAMBOLE_IID(0x03, 0x02);
    // May write fewer bytes than asked; the caller loops.
    virtual HRESULT Write(const void* data, UInt32 size, UInt32* processed) = 0;
};

// Passed as the UInt32 origin of Seek; seekPosition refuses any other value.
enum SeekOrigin : UInt32 { kSeekSet = 0, kSeekCur = 1, kSeekEnd = 2 };

// Since IInStream derives from ISequentialInStream, the base's slots come first and one pointer
// serves both ids.
struct IInStream : ISequentialInStream {
    using BaseInterface = ISequentialInStream;
    BRAMBOLE_IID(0x03, 0x03);
    virtual HRESULT Seek(Int64 offset, UInt32 origin, UInt64* newPosition) = 0;
};

// Write stays in the slot after Release, then Seek and SetSize follow; OutFileStream answers both
// this id and ISequentialOutStream's.
struct IOutStream : ISequentialOutStream {
    using BaseInterface = ISequentialOutStream;
    BRAMBOLE_IID(0x03, 0x04);
    virtual HRESULT Seek(Int64 offset, UInt32 origin, UInt64* newPosition) = 0;
    virtual HRESULT SetSize(UInt64 newSize) = 0;
};

// Has no BaseInterface, so a stream offers it only by listing it, as InFileStream does.
struct IStreamGetSize : IUnknown {
    BRAMBOLE_IID(0x03, 0x06);
    virtual HRESULT GetSize(UInt64* size) = 0;
};

// Independent of the stream interfaces; a query for it fails unless an object lists it.
struct IOutStreamFinish : IUnknown {
    BRAMBOLE_IID(0x03, 0x07);
    virtual HRESULT OutStreamFinish() = 0;
};

struct IStreamSetRestriction : IUnknown {
    BRAMBOLE_IID(0x03, 0x10);
    virtual HRESULT SetRestriction(UInt64 begin, UInt64 end) = 0;
};

// --- archive handlers and their callbacks ---

struct IArchiveOpenCallback : IUnknown {
    // Handler and callback interfaces use group 0x06, crypto 0x05, coders 0x04 and streams 0x03.
    BRAMBOLE_IID(0x06, 0x10);
    virtual HRESULT SetTotal(const UInt64* files, const UInt64* bytes) = 0;
    virtual HRESULT SetCompleted(const UInt64* files, const UInt64* bytes) = 0;
};

struct IArchiveOpenVolumeCallback : IUnknown {
    BRAMBOLE_IID(0x06, 0x30);
    virtual HRESULT GetProperty(PROPID propID, PROPVARIANT* value) = 0;
    // S_FALSE with a null stream when the volume does not exist.
    virtual HRESULT GetStream(const wchar_t* name, IInStream** stream) = 0;
};

struct IArchiveOpenSetSubArchiveName : IUnknown {
    BRAMBOLE_IID(0x06, 0x50);
    virtual HRESULT SetSubArchiveName(const wchar_t* name) = 0;
};

// The one-argument form, with the same shape as PasswordState::forUpdate.
struct ICryptoGetTextPassword : IUnknown {
    BRAMBOLE_IID(0x05, 0x10);
    virtual HRESULT CryptoGetTextPassword(BSTR* password) = 0;
};

// The two-argument form also reports whether a password is defined, with the same shape as
// PasswordState::forNewArchive.
struct ICryptoGetTextPassword2 : IUnknown {
    BRAMBOLE_IID(0x05, 0x11);
    virtual HRESULT CryptoGetTextPassword2(Int32* passwordIsDefined, BSTR* password) = 0;
};

struct IArchiveExtractCallback : IProgress {
    using BaseInterface = IProgress;
    BRAMBOLE_IID(0x06, 0x20);
    // Return S_OK with a null stream for folders, testing and skipping.
    virtual HRESULT GetStream(UInt32 index, ISequentialOutStream** outStream, Int32 askExtractMode) = 0;
    virtual HRESULT PrepareOperation(Int32 askExtractMode) = 0;
    virtual HRESULT SetOperationResult(Int32 opRes) = 0;
};

struct IArchiveExtractCallbackMessage2 : IUnknown {
    BRAMBOLE_IID(0x06, 0x22);
    virtual HRESULT ReportExtractResult(UInt32 indexType, UInt32 index, Int32 opRes) = 0;
};

// The slot order below is fixed; each GetProperty-style call fills a caller-provided PROPVARIANT.
struct IInArchive : IUnknown {
    BRAMBOLE_IID(0x06, 0x60);
    virtual HRESULT Open(IInStream* stream, const UInt64* maxCheckStartPosition, IArchiveOpenCallback* callback) = 0;
    virtual HRESULT Close() = 0;
    virtual HRESULT GetNumberOfItems(UInt32* numItems) = 0;
    virtual HRESULT GetProperty(UInt32 index, PROPID propID, PROPVARIANT* value) = 0;
    // indices must be sorted ascending; null with 0xFFFFFFFF means every item.
    virtual HRESULT Extract(const UInt32* indices, UInt32 numItems, Int32 testMode, IArchiveExtractCallback* callback) = 0;
    virtual HRESULT GetArchiveProperty(PROPID propID, PROPVARIANT* value) = 0;
    virtual HRESULT GetNumberOfProperties(UInt32* numProps) = 0;
    virtual HRESULT GetPropertyInfo(UInt32 index, BSTR* name, PROPID* propID, VARTYPE* varType) = 0;
    virtual HRESULT GetNumberOfArchiveProperties(UInt32* numProps) = 0;
    virtual HRESULT GetArchivePropertyInfo(UInt32 index, BSTR* name, PROPID* propID, VARTYPE* varType) = 0;
};

struct IArchiveOpenSeq : IUnknown {
    BRAMBOLE_IID(0x06, 0x61);
    virtual HRESULT OpenSeq(ISequentialInStream* stream) = 0;
};

struct IInArchiveGetStream : IUnknown {
    BRAMBOLE_IID(0x06, 0x40);
    virtual HRESULT GetStream(UInt32 index, ISequentialInStream** stream) = 0;
};

struct IArchiveGetRawProps : IUnknown {
    BRAMBOLE_IID(0x06, 0x70);
    virtual HRESULT GetParent(UInt32 index, UInt32* parent, UInt32* parentType) = 0;
    virtual HRESULT GetRawProp(UInt32 index, PROPID propID, const void** data, UInt32* dataSize, UInt32* propType) = 0;
    virtual HRESULT GetNumRawProps(UInt32* numProps) = 0;
    virtual HRESULT GetRawPropInfo(UInt32 index, BSTR* name, PROPID* propID) = 0;
};

struct IArchiveGetRootProps : IUnknown {
    BRAMBOLE_IID(0x06, 0x71);
    virtual HRESULT GetRootProp(PROPID propID, PROPVARIANT* value) = 0;
    virtual HRESULT GetRootRawProp(PROPID propID, const void** data, UInt32* dataSize, UInt32* propType) = 0;
};

struct IArchiveKeepModeForNextOpen : IUnknown {
    BRAMBOLE_IID(0x06, 0x04);
    virtual HRESULT KeepModeForNextOpen() = 0;
};

struct IArchiveAllowTail : IUnknown {
    BRAMBOLE_IID(0x06, 0x05);
    virtual HRESULT AllowTail(Int32 allowTail) = 0;
};

struct ISetProperties : IUnknown {
    // Applies every name in one call, so a single unknown name makes the whole call fail.
    BRAMBOLE_IID(0x06, 0x03);
    // An unknown name fails the whole call with E_INVALIDARG; VT_EMPTY means "switch on".
    virtual HRESULT SetProperties(const wchar_t* const* names, const PROPVARIANT* values, UInt32 numProps) = 0;
};

struct IArchiveUpdateCallback : IProgress {
    using BaseInterface = IProgress;
    BRAMBOLE_IID(0x06, 0x80);
    virtual HRESULT GetUpdateItemInfo(UInt32 index, Int32* newData, Int32* newProps, UInt32* indexInArchive) = 0;
    virtual HRESULT GetProperty(UInt32 index, PROPID propID, PROPVARIANT* value) = 0;
    virtual HRESULT GetStream(UInt32 index, ISequentialInStream** inStream) = 0;
    virtual HRESULT SetOperationResult(Int32 operationResult) = 0;
};

struct IArchiveUpdateCallback2 : IArchiveUpdateCallback {
    using BaseInterface = IArchiveUpdateCallback;
    BRAMBOLE_IID(0x06, 0x82);
    virtual HRESULT GetVolumeSize(UInt32 index, UInt64* size) = 0;
    virtual HRESULT GetVolumeStream(UInt32 index, ISequentialOutStream** volumeStream) = 0;
};

// Has no BaseInterface, so an update callback offers it only by listing it next to its other
// interfaces.
struct IArchiveUpdateCallbackFile : IUnknown {
    BRAMBOLE_IID(0x06, 0x83);
    virtual HRESULT GetStream2(UInt32 index, ISequentialInStream** inStream, UInt32 notifyOp) = 0;
    virtual HRESULT ReportOperation(UInt32 indexType, UInt32 index, UInt32 notifyOp) = 0;
};

// The writer sends its output through outStream, which may be asked for more than
// ISequentialOutStream.
struct IOutArchive : IUnknown {
    BRAMBOLE_IID(0x06, 0xA0);
    virtual HRESULT UpdateItems(ISequentialOutStream* outStream, UInt32 numItems, IArchiveUpdateCallback* callback) = 0;
    virtual HRESULT GetFileTimeType(UInt32* type) = 0;
};

// --- coders and hashers ---

struct ICompressProgressInfo : IUnknown {
    BRAMBOLE_IID(0x04, 0x04);
    virtual HRESULT SetRatioInfo(const UInt64* inSize, const UInt64* outSize) = 0;
};

// The progress argument receives sizes through ICompressProgressInfo::SetRatioInfo.
struct ICompressCoder : IUnknown {
    BRAMBOLE_IID(0x04, 0x05);
    virtual HRESULT Code(ISequentialInStream* inStream, ISequentialOutStream* outStream, const UInt64* inSize,
                         const UInt64* outSize, ICompressProgressInfo* progress) = 0;
};

struct ICompressSetCoderProperties : IUnknown {
    BRAMBOLE_IID(0x04, 0x20);
    virtual HRESULT SetCoderProperties(const PROPID* propIDs, const PROPVARIANT* props, UInt32 numProps) = 0;
};

struct ICompressSetDecoderProperties2 : IUnknown {
    BRAMBOLE_IID(0x04, 0x22);
    virtual HRESULT SetDecoderProperties2(const Byte* data, UInt32 size) = 0;
};

struct ICompressWriteCoderProperties : IUnknown {
    BRAMBOLE_IID(0x04, 0x23);
    virtual HRESULT WriteCoderProperties(ISequentialOutStream* outStream) = 0;
};

struct ICompressCodecsInfo : IUnknown {
    BRAMBOLE_IID(0x04, 0x60);
    virtual HRESULT GetNumMethods(UInt32* numMethods) = 0;
    virtual HRESULT GetProperty(UInt32 index, PROPID propID, PROPVARIANT* value) = 0;
    virtual HRESULT CreateDecoder(UInt32 index, const GUID* iid, void** coder) = 0;
    virtual HRESULT CreateEncoder(UInt32 index, const GUID* iid, void** coder) = 0;
};

// IHasher's methods return no status.
struct IHasher : IUnknown {
    BRAMBOLE_IID(0x04, 0xC0);
    virtual void Init() = 0;
    virtual void Update(const void* data, UInt32 size) = 0;
    virtual void Final(Byte* digest) = 0;
    virtual UInt32 GetDigestSize() = 0;
};

// Counts hashers by a plain return value, but CreateHasher reports a status and hands back an
// owned reference.
struct IHashers : IUnknown {
    BRAMBOLE_IID(0x04, 0xC1);
    virtual UInt32 GetNumHashers() = 0;
    virtual HRESULT GetHasherProp(UInt32 index, PROPID propID, PROPVARIANT* value) = 0;
    virtual HRESULT CreateHasher(UInt32 index, IHasher** hasher) = 0;
};

#undef BRAMBOLE_IID

// --- exported functions of the library ---

using IsArcFunc = UInt32 (*)(const Byte* data, std::size_t size);  // 0 no, 1 yes, 2 need more data
// Names the three IsArcFunc results so callers compare against these rather than bare numbers.
enum IsArcResult : UInt32 { kIsArcNo = 0, kIsArcYes = 1, kIsArcNeedMore = 2 };

extern "C" {
using CreateObjectFunc = HRESULT (*)(const GUID* clsid, const GUID* iid, void** out);
using GetNumberOfFormatsFunc = HRESULT (*)(UInt32* count);
using GetHandlerProperty2Func = HRESULT (*)(UInt32 formatIndex, PROPID propID, PROPVARIANT* value);
using GetHandlerPropertyFunc = HRESULT (*)(PROPID propID, PROPVARIANT* value);
using GetIsArcFunc = HRESULT (*)(UInt32 formatIndex, IsArcFunc* isArc);
using GetNumberOfMethodsFunc = HRESULT (*)(UInt32* count);
using GetMethodPropertyFunc = HRESULT (*)(UInt32 index, PROPID propID, PROPVARIANT* value);
using CreateCoderFunc = HRESULT (*)(UInt32 methodIndex, const GUID* iid, void** out);
using GetHashersFunc = HRESULT (*)(IHashers** hashers);
using GetModulePropFunc = HRESULT (*)(PROPID propID, PROPVARIANT* value);
using SetCodecsFunc = HRESULT (*)(ICompressCodecsInfo* codecs);
using SetCaseSensitiveFunc = HRESULT (*)(Int32 caseSensitive);
using SysAllocStringLenFunc = BSTR (*)(const wchar_t* text, UInt32 length);
using SysAllocStringByteLenFunc = BSTR (*)(const char* data, UInt32 byteLength);
using SysFreeStringFunc = void (*)(BSTR text);
using SysStringByteLenFunc = UInt32 (*)(BSTR text);
using VariantClearFunc = HRESULT (*)(PROPVARIANT* value);
}

}  // namespace brambole::plugin
