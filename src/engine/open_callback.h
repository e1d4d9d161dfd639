#pragma once

// The callback every command hands to the plug-in while it opens an archive: progress and cancel,
// the neighbouring volumes of a volume set, and the password.

#include "engine/password_state.h"
#include "engine/plugin/com_object.h"

#include <string>
#include <vector>

namespace brambole::engine {

using namespace brambole::plugin;

// The break check of every callback of the engine (opening, extracting, overwrite questions, updating,
// hashing, listing) and of the extraction driver between archives: E_ABORT once the engine's cancel
// flag is set (ZipIsNeedCancelProcess), else S_OK.
HRESULT CheckBreak2();

// The password rule of opening, extracting and testing. With no password defined the command records
// the password result (10) and refuses; otherwise the defined password (an empty one included) is
// handed out. While opening, once 10 is recorded no password is offered again in this command.
// While items are extracted it is offered again: a refusal would make the handler stop the whole
// extraction, and the plain items after an encrypted one would be lost; each encrypted item fails
// on its own instead. asked is set whenever the plug-in asked.
enum class PasswordUse { Opening, Items };
// Whether the missing-password hook gave a password in this command: a failure after that is a wrong
// password, not a missing one. Forgotten when a command begins.
bool passwordGivenByHook();
void forgetHookPassword();
HRESULT answerPasswordRequest(bool passwordDefined, const std::wstring& password, bool& asked, BSTR* out,
                              PasswordUse use = PasswordUse::Opening);

class OpenCallback final
    : public ComObject<IArchiveOpenCallback, IArchiveOpenVolumeCallback, ICryptoGetTextPassword> {
public:
    OpenCallback(bool passwordDefined, std::wstring password)
        : m_passwordDefined(passwordDefined), m_password(std::move(password))
    {
    }
    ~OpenCallback() override { wipeSecret(m_password); }

    // The archive file being opened: its folder is where further volumes are looked for.
    void setArchivePath(const std::string& path);
    // Opening an archive inside another: no volumes; the name is the inner item's.
    void setInnerName(const std::wstring& name);
    // Several archives in one command: the open progress is not copied to the result record.
    void setSeveralArchives(bool several) { m_severalArchives = several; }

    bool passwordWasAsked() const { return m_passwordAsked; }
    // The archive was opened by an earlier command, whose opening asked for the password.
    void notePasswordAsked() { m_passwordAsked = true; }
    // Further volume files the plug-in opened (full paths), and their total size.
    const std::vector<std::string>& volumePaths() const { return m_volumePaths; }
    // The volume files the plug-in asked for that were not there (full paths): the set it opened may
    // change when one of them comes.
    const std::vector<std::string>& missingVolumePaths() const { return m_missingVolumePaths; }
    UInt64 volumesSize() const { return m_volumesSize; }
    // The failure of a volume that is there but could not be opened (no permission, not a regular
    // file): the set cannot be read whole, and that reason is the opening's (S_OK when none).
    HRESULT unreadableVolume() const { return m_unreadableVolume; }
    void clearVolumes();

    // IArchiveOpenCallback
    HRESULT SetTotal(const UInt64* files, const UInt64* bytes) override;
    HRESULT SetCompleted(const UInt64* files, const UInt64* bytes) override;
    // IArchiveOpenVolumeCallback
    HRESULT GetProperty(PROPID propID, PROPVARIANT* value) override;
    HRESULT GetStream(const wchar_t* name, IInStream** stream) override;
    // ICryptoGetTextPassword
    HRESULT CryptoGetTextPassword(BSTR* password) override;

private:
    bool m_passwordDefined;
    std::wstring m_password;
    bool m_passwordAsked = false;
    bool m_severalArchives = false;
    bool m_inner = false;
    bool m_nameIsBytes = false;
    std::string m_folder;      // with a trailing "/", or empty for the current folder
    std::wstring m_name;       // file name of the archive (or inner item name)
    std::vector<std::string> m_volumePaths;
    std::vector<std::string> m_missingVolumePaths;
    UInt64 m_volumesSize = 0;
    HRESULT m_unreadableVolume = S_OK;
};

}  // namespace brambole::engine
