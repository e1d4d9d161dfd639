/*
 * Builds the settings dialog as a tab widget holding six panes added in the order of
 * ConfigViewTabViewItem, so an item's raw value is also the tab index used by pane and showEvent.
 * The tab set through setInitSelectedTabViewItemIndex is applied only at the first show, which is
 * also when the dialog fixes its size. Calls made after that first show change the stored value
 * but not the current tab. The back button, like clickBackButton, only closes the dialog.
 */
#include "settings/config_view_controller.h"

#include "settings/drag_config_controller.h"
#include "settings/file_access_controller.h"
#include "settings/general_config_controller.h"
#include "settings/output_config_controllers.h"
#include "settings/settings_pane_layout.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using settings_layout::msg;

std::optional<ConfigViewTabViewItem> configViewTabViewItem(int rawValue)
{
    // Checks against the first and last enumerators, so the range holds only while the values run
    // without gaps from general (0) to extract (5). For example, -1 and 6 give no value.
    if (rawValue < int(ConfigViewTabViewItem::general) || rawValue > int(ConfigViewTabViewItem::extract))
        return std::nullopt;
    return ConfigViewTabViewItem(rawValue);
}

ConfigViewController::ConfigViewController(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(msg("msg.toolbarSettings"));
    m_tabView = new QTabWidget(this);
    m_tabView->setDocumentMode(false);
    // In the order of ConfigViewTabViewItem: tabs are chosen by index.
    m_tabView->addTab(new GeneralConfigController, msg("msg.settingsGeneral"));
    // False hides the pane's own close button, because the back button closes this dialog.
    auto* access = new FileAccessController(false);
    m_tabView->addTab(access, msg("msg.settingsFolderAccess"));
    m_tabView->addTab(new DragConfigController, msg("msg.settingsDragAndDrop"));
    m_tabView->addTab(new PackageConfigController, msg("msg.package"));
    m_tabView->addTab(new CompressConfigController, msg("msg.compress"));
    m_tabView->addTab(new UncompressConfigController, msg("msg.settingsExtract"));

    m_backButton = new QPushButton(this);
    m_backButton->setIcon(QIcon(QStringLiteral(":/icons/myUp.svg")));
    m_backButton->setIconSize(QSize(20, 20));
    m_backButton->setFixedSize(kBackButtonWidth, kBackButtonHeight);
    m_backButton->setToolTip(msg("msg.settingsDone"));
    m_backButton->setAccessibleName(msg("msg.settingsDone"));
    // Without auto-default, QDialog does not make this button its default one when it has focus,
    // so Enter does not click it.
    m_backButton->setAutoDefault(false);
    connect(m_backButton, &QPushButton::clicked, this, &ConfigViewController::clickBackButton);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 2);
    layout->setSpacing(4);
    layout->addWidget(m_tabView, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(m_backButton);
    bottom->addStretch(1);
    layout->addLayout(bottom);
}

QWidget* ConfigViewController::pane(ConfigViewTabViewItem item) const
{
    // The index equals the raw value because of the addTab order in the constructor. QTabWidget
    // returns null for an index outside the tabs.
    return m_tabView->widget(int(item));
}

void ConfigViewController::setInitSelectedTabViewItemIndex(ConfigViewTabViewItem iSelectItem)
{
    // Only stored here. showEvent applies it, and only on the first show.
    m_iSelectedTabViewItem = iSelectItem;
}

void ConfigViewController::clickBackButton()
{
    close();
}

void ConfigViewController::showEvent(QShowEvent* event)
{
    // The guard makes the tab choice and the sizing happen once, so showing the dialog again keeps
    // whatever tab the user left open.
    if (!m_bShownOnce) {
        m_bShownOnce = true;
        m_tabView->setCurrentIndex(int(m_iSelectedTabViewItem));
        // A fixed size: the sheet is never resized, also when shown again. Larger fonts may need
        // more room than the usual size, which the layout then gives.
        const QSize hint = sizeHint().expandedTo(QSize(kViewWidth, kViewHeight));
        setFixedSize(hint);
    }
    QDialog::showEvent(event);
}
