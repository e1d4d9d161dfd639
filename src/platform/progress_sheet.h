#pragma once

#include <QMutex>
#include <QString>

#include <cstdint>
#include <memory>

// The one progress sheet of the application, seen from the code that does the work.
//
// Any thread may feed the current sheet and ask whether the user pressed Cancel; only the GUI thread
// pops a sheet up or takes it down. Producers only store values here: the sheet's widget copies them
// onto the screen on its own timer, so a worker may report per entry without cost to the interface.
//
// Each sheet belongs to the job that popped it up: popping up returns a token, and a hide with the
// token of an older sheet leaves a newer sheet alone.

namespace platform {

using ProgressToken = std::uint64_t;  // 0 names no sheet

// What the running job has counted: its work done and in all (bytes, or items where `bytes` is false)
// and the item it works on where the engine names it. A total of 0 means not counted yet.
struct ProgressCounters {
    std::uint64_t completed = 0;
    std::uint64_t total = 0;
    bool bytes = true;
    QString item;

    bool operator==(const ProgressCounters&) const = default;
};

class ProgressSheetState {
public:
    ProgressSheetState(ProgressToken token, QString title, QString message, bool supportCancel);

    ProgressToken token() const { return m_token; }
    bool supportCancel() const { return m_supportCancel; }

    // Ignored once the user cancelled: the bar stays where it stopped.
    void setValue(std::uint32_t percent);
    void setValue(std::uint32_t percent, const QString& message);
    void setTitle(const QString& title);
    void setMessage(const QString& message);
    // Ignored once the user cancelled, like the value.
    void setCounters(const ProgressCounters& counters);

    // Records the user's Cancel (only when the sheet offers one); never undone.
    void cancel();
    bool isCancelled() const;

    struct Snapshot {
        std::uint32_t value = 0;
        QString title;
        QString message;
        bool cancelled = false;
        ProgressCounters counters;
    };
    Snapshot snapshot() const;

private:
    const ProgressToken m_token;
    const bool m_supportCancel;
    mutable QMutex m_mutex;
    std::uint32_t m_value = 0;
    QString m_title;
    QString m_message;
    bool m_cancelled = false;
    ProgressCounters m_counters;
};

// The GUI side that shows a sheet on the main window; installed by the application at start-up.
// Both calls run on the GUI thread.
class ProgressSheetPresenter {
public:
    virtual ~ProgressSheetPresenter() = default;
    virtual void present(const std::shared_ptr<ProgressSheetState>& sheet) = 0;
    // Takes the sheet down; unless it was cancelled the bar shows 100 first.
    virtual void dismiss(const std::shared_ptr<ProgressSheetState>& sheet) = 0;
};

// Installs the presenter (nullptr: sheets are kept as state only, as in headless tests). GUI thread.
void setProgressSheetPresenter(ProgressSheetPresenter* presenter);

// The sheet that is current, or nullptr. Any thread.
std::shared_ptr<ProgressSheetState> currentProgressSheet();

}  // namespace platform

using platform::ProgressToken;

// GUI thread. Takes down a sheet that is still up, then shows a new one and returns its token.
ProgressToken globalPopupProgressBar(const QString& strTitle, const QString& strMessage,
                                     bool bSupportCancel = true);

// Any thread. Without a sheet these do nothing; percentages above 100 are stored as 100.
void globalUpgradeProgressBar(std::uint32_t iPercentValue);
void globalUpgradeProgressBar(std::uint32_t iPercentValue, const QString& strMessage);
void globalUpgradeProgressBarTitle(const QString& strTitle);
// The job's counters, from which the sheet writes its figures (size done, time left, current item).
void globalUpgradeProgressCounters(const platform::ProgressCounters& counters);

// Any thread. True from the user's Cancel until the job hides its sheet; false without a sheet.
bool globalIsUserCancelProgressBar();

// GUI thread. Takes down the sheet with this token; nothing when a newer sheet (or none) is current.
void globalHideProgressBar(ProgressToken token);
