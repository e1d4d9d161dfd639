/*
 * Nothing here has behaviour: the enumerations give names to the plain integers that cross the
 * plug-in boundary as property ids in property queries and as mode, result, flag and operation
 * values in extraction and update callbacks. Each enumerator carries an explicit number, so
 * reordering or inserting lines changes nothing. Only the number reaches the library. The same
 * number means different things in different enumerations: 0 is kpidNoProperty, kHandlerName,
 * kMethodID or kModuleInterfaceType, depending on which call it is passed to.
 */
#pragma once

// Numeric constants of the plug-in interface: item and archive properties, handler (format) and
// method properties, extraction modes and results.

#include "engine/plugin/plugin_types.h"

namespace brambole::plugin {

// Item and archive properties (GetProperty / GetArchiveProperty).
enum ItemProp : PROPID {
    // Ids run without gaps from 0 to 102. A query for an id the handler does not know typically
    // comes back VT_EMPTY, which PropVariant::isEmpty detects.
    kpidNoProperty = 0,
    kpidMainSubfile = 1,
    kpidHandlerItemIndex = 2,
    kpidPath = 3,
    kpidName = 4,
    kpidExtension = 5,
    kpidIsDir = 6,
    kpidSize = 7,
    kpidPackSize = 8,
    kpidAttrib = 9,
    kpidCTime = 10,
    kpidATime = 11,
    kpidMTime = 12,
    kpidSolid = 13,
    kpidCommented = 14,
    kpidEncrypted = 15,
    kpidSplitBefore = 16,
    kpidSplitAfter = 17,
    kpidDictionarySize = 18,
    kpidCRC = 19,
    kpidType = 20,
    kpidIsAnti = 21,
    kpidMethod = 22,
    kpidHostOS = 23,
    kpidFileSystem = 24,
    kpidUser = 25,
    kpidGroup = 26,
    kpidBlock = 27,
    kpidComment = 28,
    kpidPosition = 29,
    kpidPrefix = 30,
    kpidNumSubDirs = 31,
    kpidNumSubFiles = 32,
    kpidUnpackVer = 33,
    kpidVolume = 34,
    kpidIsVolume = 35,
    kpidOffset = 36,
    kpidLinks = 37,
    kpidNumBlocks = 38,
    kpidNumVolumes = 39,
    kpidTimeType = 40,
    kpidBit64 = 41,
    kpidBigEndian = 42,
    kpidCpu = 43,
    kpidPhySize = 44,
    kpidHeadersSize = 45,
    kpidChecksum = 46,
    kpidCharacts = 47,
    kpidVa = 48,
    kpidId = 49,
    kpidShortName = 50,
    kpidCreatorApp = 51,
    kpidSectorSize = 52,
    kpidPosixAttrib = 53,
    kpidSymLink = 54,
    kpidError = 55,
    kpidTotalSize = 56,
    kpidFreeSpace = 57,
    kpidClusterSize = 58,
    kpidVolumeName = 59,
    kpidLocalName = 60,
    kpidProvider = 61,
    kpidNtSecure = 62,
    kpidIsAltStream = 63,
    kpidIsAux = 64,
    kpidIsDeleted = 65,
    kpidIsTree = 66,
    kpidSha1 = 67,
    kpidSha256 = 68,
    kpidErrorType = 69,
    kpidNumErrors = 70,
    // Both values are bit sets of ArchiveErrorFlag rather than counts, so they are read with
    // unsignedValue and tested bit by bit.
    kpidErrorFlags = 71,
    kpidWarningFlags = 72,
    kpidWarning = 73,
    kpidNumStreams = 74,
    kpidNumAltStreams = 75,
    kpidAltStreamsSize = 76,
    kpidVirtualSize = 77,
    kpidUnpackSize = 78,
    kpidTotalPhySize = 79,
    kpidVolumeIndex = 80,
    kpidSubType = 81,
    kpidShortComment = 82,
    kpidCodePage = 83,
    kpidIsNotArcType = 84,
    kpidPhySizeCantBeDetected = 85,
    kpidZerosTailIsAllowed = 86,
    kpidTailSize = 87,
    kpidEmbeddedStubSize = 88,
    kpidNtReparse = 89,
    kpidHardLink = 90,
    kpidINode = 91,
    kpidStreamId = 92,
    kpidReadOnly = 93,
    kpidOutName = 94,
    kpidCopyLink = 95,
    kpidArcFileName = 96,
    kpidIsHash = 97,
    kpidChangeTime = 98,
    kpidUserId = 99,
    kpidGroupId = 100,
    kpidDeviceMajor = 101,
    kpidDeviceMinor = 102,
};

// Handler (format) properties, GetHandlerProperty2.
enum HandlerProp : PROPID {
    // These are only meaningful as the property argument of a handler query; the same numbers
    // passed as item ids would ask for kpidNoProperty, kpidMainSubfile and so on.
    kHandlerName = 0,
    kHandlerClassID = 1,
    kHandlerExtension = 2,
    kHandlerAddExtension = 3,
    kHandlerUpdate = 4,
    kHandlerKeepName = 5,
    kHandlerSignature = 6,
    kHandlerMultiSignature = 7,
    kHandlerSignatureOffset = 8,
    kHandlerAltStreams = 9,
    kHandlerNtSecure = 10,
    // The value is a UInt32 built from HandlerFlag bits.
    kHandlerFlags = 11,
    kHandlerTimeFlags = 12,
};

// Bits of kHandlerFlags.
enum HandlerFlag : UInt32 {
    // Each flag is a single bit, so a handler's flags combine with | and are tested with &. For
    // example, KeepName | FindSignature is 0x1 | 0x8 = 0x9.
    kHandlerFlagKeepName = 1u << 0,
    kHandlerFlagAltStreams = 1u << 1,
    kHandlerFlagNtSecure = 1u << 2,
    kHandlerFlagFindSignature = 1u << 3,
    kHandlerFlagMultiSignature = 1u << 4,
    kHandlerFlagUseGlobalOffset = 1u << 5,
    kHandlerFlagStartOpen = 1u << 6,
    kHandlerFlagPureStartOpen = 1u << 7,
    kHandlerFlagBackwardOpen = 1u << 8,
    kHandlerFlagPreArc = 1u << 9,
    kHandlerFlagSymLinks = 1u << 10,
    kHandlerFlagHardLinks = 1u << 11,
    kHandlerFlagByExtOnlyOpen = 1u << 12,
};

// Method and hasher properties, GetMethodProperty / IHashers::GetHasherProp.
enum MethodProp : PROPID {
    // The same ids serve codec methods and hashers. kMethodDigestSize is the one that matters for
    // a hasher.
    kMethodID = 0,
    kMethodName = 1,
    kMethodDecoder = 2,
    kMethodEncoder = 3,
    kMethodPackStreams = 4,
    kMethodUnpackStreams = 5,
    kMethodDescription = 6,
    kMethodDecoderIsAssigned = 7,
    kMethodEncoderIsAssigned = 8,
    kMethodDigestSize = 9,
    kMethodIsFilter = 10,
};

// Module properties, GetModuleProp.
enum ModuleProp : PROPID {
    kModuleInterfaceType = 0,  // 0: IUnknown without a virtual destructor
    kModuleVersion = 1,
};

// askExtractMode of IArchiveExtractCallback.
enum AskMode : Int32 {
    // kAskSkip still reaches the callback, so an item can be reported without its data being
    // written.
    kAskExtract = 0,
    kAskTest = 1,
    kAskSkip = 2,
    kAskReadExternal = 3,
};

// Per-item result of extraction and testing.
enum OperationResult : Int32 {
    // Zero alone means success, so any nonzero result is one of the failure kinds below.
    kOpResOK = 0,
    kOpResUnsupportedMethod = 1,
    kOpResDataError = 2,
    kOpResCRCError = 3,
    kOpResUnavailable = 4,
    kOpResUnexpectedEnd = 5,
    kOpResDataAfterEnd = 6,
    kOpResIsNotArc = 7,
    kOpResHeadersError = 8,
    kOpResWrongPassword = 9,
};

// Bits of kpidErrorFlags / kpidWarningFlags.
enum ArchiveErrorFlag : UInt32 {
    // A value may carry several bits at once. For example, 0x402 is kErrorHeadersError together
    // with kErrorCrcError.
    kErrorIsNotArc = 1u << 0,
    kErrorHeadersError = 1u << 1,
    kErrorEncryptedHeadersError = 1u << 2,
    kErrorUnavailableStart = 1u << 3,
    kErrorUnconfirmedStart = 1u << 4,
    kErrorUnexpectedEnd = 1u << 5,
    kErrorDataAfterEnd = 1u << 6,
    kErrorUnsupportedMethod = 1u << 7,
    kErrorUnsupportedFeature = 1u << 8,
    kErrorDataError = 1u << 9,
    kErrorCrcError = 1u << 10,
};

// indexType of ReportExtractResult / ReportOperation.
enum EventIndexType : UInt32 {
    // This tells which numbering the accompanying index belongs to; with kEventNoIndex the index
    // is not tied to an item.
    kEventNoIndex = 0,
    kEventInArcIndex = 1,
    kEventBlockIndex = 2,
    kEventOutArcIndex = 3,
};

// notifyOp of IArchiveUpdateCallbackFile.
enum UpdateNotifyOp : UInt32 {
    // The value states what is about to happen to the item the callback names.
    kNotifyAdd = 0,
    kNotifyUpdate = 1,
    kNotifyAnalyze = 2,
    kNotifyReplicate = 3,
    kNotifyRepack = 4,
    kNotifySkip = 5,
    kNotifyDelete = 6,
    kNotifyHeader = 7,
    kNotifyHashRead = 8,
    kNotifyInFileChanged = 9,
};

// Windows attribute bits of kpidAttrib; 0x8000 means "Unix mode in the high 16 bits".
enum FileAttribute : UInt32 {
    kAttribReadOnly = 0x1,
    kAttribHidden = 0x2,
    kAttribSystem = 0x4,
    // Directories are recognized by this bit even when no Unix mode is present.
    kAttribDirectory = 0x10,
    kAttribArchive = 0x20,
    // With this bit set, the mode is attrib >> 16. For example, 0x81A48020 gives 0x81A4, octal
    // 100644: a regular file with mode 644 (the low bits still say archive, 0x20).
    kAttribUnixExtension = 0x8000,
};

}  // namespace brambole::plugin
