#pragma once

#include "model/memory_settings_store.h"
#include "model/settings_records.h"
#include "model/settings_store.h"
#include "platform/access_query.h"
#include "platform/sound_player.h"
#include "services/app_sound.h"
#include "settings/folder_grant_store.h"
#include "settings/settings_folder_panel.h"

#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>

#include <deque>
#include <optional>

namespace settings_test {

// A choice in a pop-up as the user makes it: the item shown, then the choice sent.
inline void choose(QComboBox* box, int index)
{
    box->setCurrentIndex(index);
    emit box->activated(index);
}

// Grants held in a list; folders in `refused` are not kept, as when the real store cannot make a grant.
class FakeGrantStore final : public FolderGrantStore {
public:
    QStringList folders;
    QStringList refused;
    int storeCalls = 0;
    int removeCalls = 0;

    QStringList grantedFolders() const override { return folders; }
    bool hasGrant(const QString& folder) const override { return folders.contains(folder); }
    void storeGrant(const QString& folder) override
    {
        ++storeCalls;
        if (!refused.contains(folder) && !folders.contains(folder))
            folders.append(folder);
    }
    void removeGrant(const QString& folder) override
    {
        ++removeCalls;
        folders.removeAll(folder);
    }
};

// Denies every right on one folder, as its permissions would for an ordinary user (tests run as
// root, where permissions never deny).
class DenyingQuery final : public platform::AccessQuery {
public:
    QString denied;
    bool allows(const QString& path, int) override { return path != denied; }
};

// Keeps the sounds asked for instead of playing them.
class RecordingSoundPlayer final : public platform::SoundPlayer {
public:
    QStringList played;
    void play(const QString& path) override { played.append(path); }
};

// Settings of a fresh run: defaults in _G_, an empty store in memory, a known sound list, the fake
// grant store and a folder panel that answers what the test queued (nothing: cancelled).
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto owned = std::make_unique<MemorySettingsStore>();
        store = owned.get();
        setSettingsStore(std::move(owned));
        _G_ = GlobalConfig();
        grants = FakeGrantStore();
        requests.clear();
        answers.clear();
        savedSounds = APPSound::share().sSoundNames;
        APPSound::share().sSoundNames = {QStringLiteral("Mute"), QStringLiteral("Default"),
                                         QStringLiteral("alsa/Front_Center"), QStringLiteral("bell"),
                                         QStringLiteral("chime")};
        setFolderGrantStore(&grants);
        sounds.played.clear();
        platform::setSoundPlayer(&sounds);
        setSettingsFolderPanel([this](QWidget*, const SettingsFolderRequest& request) -> std::optional<QString> {
            requests.push_back(request);
            if (answers.empty())
                return std::nullopt;
            const std::optional<QString> answer = answers.front();
            answers.pop_front();
            return answer;
        });
    }
    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                w->close();
        setSettingsFolderPanel(runSettingsOpenPanel);
        setFolderGrantStore(nullptr);
        platform::setSoundPlayer(nullptr);
        APPSound::share().sSoundNames = savedSounds;
        setSettingsStore(nullptr);
        _G_ = GlobalConfig();
    }

    // The visible alert hanging from the widget's window, if any.
    static QMessageBox* visibleAlert(QWidget* w)
    {
        for (QMessageBox* box : w->window()->findChildren<QMessageBox*>())
            if (box->isVisible())
                return box;
        return nullptr;
    }

    MemorySettingsStore* store = nullptr;
    FakeGrantStore grants;
    RecordingSoundPlayer sounds;
    std::deque<std::optional<QString>> answers;
    std::vector<SettingsFolderRequest> requests;
    QStringList savedSounds;
};

}  // namespace settings_test
