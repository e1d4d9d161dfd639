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

// The controller of one sheet: what producers stored for it and whether the user cancelled. Its view
// (the dialog) copies the stored values onto the screen on its own timer.
class GlobalProgressBarController {
public:
    explicit GlobalProgressBarController(ProgressToken token) : m_token(token) {}

    ProgressToken token() const { return m_token; }

    // Set before the sheet is presented: a later change does not reach a shown Cancel button.
    void supportCancelOperate(bool bSupportCancel);
    bool supportCancel() const;

    void updateTitle(const QString& strTitle);
    void updateMessage(const QString& strMessage);
    // Ignored once the user cancelled: the bar stays where it stopped.
    void updateIndicator(std::uint32_t iValue);
    void updateIndicator(std::uint32_t iValue, const QString& strMessage);

    // Records the user's Cancel (only when the sheet offers one); never undone.
    void cancel();
    bool isUserCancel() const;

    // Set by the view while it is on screen. Until then (the sheet waits a moment, or for a question to
    // be answered) the user does not see the job, and what the user asks for meanwhile waits for it.
    void setOnScreen(bool bOnScreen);
    bool isOnScreen() const;

    struct Snapshot {
        std::uint32_t value = 0;
        QString title;
        QString message;
        bool cancelled = false;
    };
    Snapshot snapshot() const;

private:
    const ProgressToken m_token;
    mutable QMutex m_mutex;
    std::uint32_t m_iIndicatorValue = 0;
    QString m_strTitle;
    QString m_strMessage;
    bool m_bSupportCancel = true;
    bool m_bUserCancel = false;
    bool m_bOnScreen = false;
};

// The GUI side that shows a sheet on the main window; installed by the application at start-up.
// Both calls run on the GUI thread. A sheet may come on screen some time after it is presented; one
// dismissed before then never does.
class ProgressSheetPresenter {
public:
    virtual ~ProgressSheetPresenter() = default;
    virtual void present(const std::shared_ptr<GlobalProgressBarController>& sheet) = 0;
    // Takes the sheet down; unless it was cancelled the bar shows 100 first.
    virtual void dismiss(const std::shared_ptr<GlobalProgressBarController>& sheet) = 0;
};

// Installs the presenter (nullptr: sheets are kept as state only, as in headless tests). GUI thread.
void setProgressSheetPresenter(ProgressSheetPresenter* presenter);

// The sheet that is current, or nullptr. Any thread.
std::shared_ptr<GlobalProgressBarController> currentProgressSheet();

}  // namespace platform

using platform::GlobalProgressBarController;
using platform::ProgressToken;

// GUI thread. Takes down a sheet that is still up, then shows a new one and returns its token.
ProgressToken globalPopupProgressBar(const QString& strTitle, const QString& strMessage,
                                     bool bSupportCancel = true);

// Any thread. Without a sheet these do nothing; percentages above 100 are stored as 100.
void globalUpgradeProgressBar(std::uint32_t iPercentValue);
void globalUpgradeProgressBar(std::uint32_t iPercentValue, const QString& strMessage);
void globalUpgradeProgressBarTitle(const QString& strTitle);

// Any thread. True from the user's Cancel until the job hides its sheet; false without a sheet.
bool globalIsUserCancelProgressBar();

// GUI thread. Takes down the sheet with this token; nothing when a newer sheet (or none) is current.
void globalHideProgressBar(ProgressToken token);
