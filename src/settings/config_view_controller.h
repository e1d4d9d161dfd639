#pragma once

#include <QDialog>

#include <optional>

class QPushButton;
class QTabWidget;

// The tabs of the settings window; the raw value is the tab's index.
enum class ConfigViewTabViewItem : int { general = 0, fileAccess = 1, dragAndDrop = 2, package = 3, compress = 4, extract = 5 };

// The tab for a raw value; nothing outside 0 to 5.
std::optional<ConfigViewTabViewItem> configViewTabViewItem(int rawValue);

// The settings window: six panes in tabs over a back button that closes it. Each pane writes its
// settings group at every change, so the window has no OK, Cancel or Apply of its own and closing
// it keeps everything. A new window is made at each opening and shows the settings as they stand.
class ConfigViewController : public QDialog {
    Q_OBJECT
public:
    static constexpr int kViewWidth = 590;
    static constexpr int kViewHeight = 460;
    static constexpr int kBackButtonWidth = 56;
    static constexpr int kBackButtonHeight = 32;

    explicit ConfigViewController(QWidget* parent = nullptr);

    // The tab shown when the window is first shown; the general tab unless set before.
    void setInitSelectedTabViewItemIndex(ConfigViewTabViewItem iSelectItem);
    ConfigViewTabViewItem selectedTabViewItem() const { return m_iSelectedTabViewItem; }

    QTabWidget* tabView() const { return m_tabView; }
    QPushButton* backButton() const { return m_backButton; }
    QWidget* pane(ConfigViewTabViewItem item) const;

    void clickBackButton();

protected:
    void showEvent(QShowEvent* event) override;

private:
    ConfigViewTabViewItem m_iSelectedTabViewItem = ConfigViewTabViewItem::general;
    bool m_bShownOnce = false;
    QTabWidget* m_tabView = nullptr;
    QPushButton* m_backButton = nullptr;
};
