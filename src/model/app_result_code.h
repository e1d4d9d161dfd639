#pragma once

// The outcome vocabulary of the application layer: every archive operation returns one and
// every result record holds one. Records start at E_FAILED, so an outcome nobody set reads
// as a failure.
enum class AppResultCode {
    SUCCESS,
    E_FAILED,
    E_USER_CANCEL,    // the progress sheet's cancel, or a dismissed password window
    E_PASSWORD,       // a password is needed, or the one given is wrong
    E_NOT_ARCHIVE,    // the engine cannot open the file as an archive
    E_NO_PERMISSION,
    E_PARAMETER,
    E_MEMORY,
    E_UNKNOWN,
    E_HDD_FULL,
};
