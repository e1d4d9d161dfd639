#pragma once

#include "model/operation_requests.h"
#include "operations/zip_manager.h"

// A compressed tar is tested as the window's extraction reads it: the stream, then the tar inside.
// The stream's own test passes on a tar whose second header is gone (the gzip data is sound), while
// the extraction loses the items after it and warns of data after the end: a test that stopped at
// the stream would call the archive all right.
//
// Runs on the engine worker after a test of `sFileInfo` that passed. When the archive is a
// compressed stream whose one entry is a tar, the stream is unpacked into a private scratch folder
// (removed again) and the tar is tested; its warnings join the outcome's, and its failure, or the
// failure to unpack, becomes the outcome's (E_HDD_FULL when the tar found no room: stream_unpacking.h).
// A stream that holds no tar, or one that is no archive at all (the extraction keeps it as the file it
// is), leaves the outcome as it was. The archive's type and split flag stay those of the archive itself.
void testInnerTar(const UncompressFileInfo& sFileInfo, TestOutcome& outcome);
