/*
 * Exercises the settings window: its six panes in a fixed order, which tab it opens on, its fixed
 * size, the icon-only back button that closes it, and the General pane's OK that closes it too.
 * Windows under test are opened with delete-on-close and then checked through a QPointer after
 * posted deletions run, so closing is proven by the object being destroyed.
 */
#include "settings_fixture.h"

#include "model/strings.h"
#include "settings/config_view_controller.h"
#include "settings/drag_config_controller.h"
#include "settings/file_access_controller.h"
#include "settings/general_config_controller.h"
#include "settings/output_config_controllers.h"

#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace settings_test;

class ConfigWindow : public SettingsTest {};

TEST_F(ConfigWindow, SixTabsInTheirOrderOpeningOnGeneral)
{
    ConfigViewController window;
    QTabWidget* tabs = window.tabView();
    ASSERT_EQ(tabs->count(), 6);
    EXPECT_NE(qobject_cast<GeneralConfigController*>(tabs->widget(0)), nullptr);
    EXPECT_NE(qobject_cast<FileAccessController*>(tabs->widget(1)), nullptr);
    EXPECT_NE(qobject_cast<DragConfigController*>(tabs->widget(2)), nullptr);
    EXPECT_NE(qobject_cast<PackageConfigController*>(tabs->widget(3)), nullptr);
    EXPECT_NE(qobject_cast<CompressConfigController*>(tabs->widget(4)), nullptr);
    EXPECT_NE(qobject_cast<UncompressConfigController*>(tabs->widget(5)), nullptr);
    EXPECT_EQ(tabs->tabText(3), localizedString("msg.package"));
    // The index set before show is not kept, because show selects General unless an initial tab
    // was chosen.
    tabs->setCurrentIndex(4);
    window.show();
    EXPECT_EQ(tabs->currentIndex(), 0);

    ConfigViewController chosen;
    chosen.setInitSelectedTabViewItemIndex(ConfigViewTabViewItem::compress);
    chosen.show();
    EXPECT_EQ(chosen.tabView()->currentIndex(), 4);

    // The mapping from tab index to enum covers 0 through 5 only and gives nothing outside that
    // range.
    EXPECT_EQ(configViewTabViewItem(5), ConfigViewTabViewItem::extract);
    EXPECT_FALSE(configViewTabViewItem(6).has_value());
    EXPECT_FALSE(configViewTabViewItem(-1).has_value());
}

TEST_F(ConfigWindow, FixedSizeAlsoWhenShownAgainAndABackButtonThatCloses)
{
    QWidget main;
    main.show();
    auto* window = new ConfigViewController(&main);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->open();
    const QSize size = window->size();
    EXPECT_GE(size.width(), ConfigViewController::kViewWidth);
    EXPECT_GE(size.height(), ConfigViewController::kViewHeight);
    // Equal minimum and maximum fix the size, and showing again after a hide must not free it.
    EXPECT_EQ(window->minimumSize(), size);
    EXPECT_EQ(window->maximumSize(), size);
    window->hide();
    window->show();
    EXPECT_EQ(window->maximumSize(), size);

    QPushButton* back = window->backButton();
    EXPECT_EQ(back->size(), QSize(56, 32));
    EXPECT_TRUE(back->text().isEmpty());
    EXPECT_FALSE(back->icon().isNull());
    const QRect r = back->geometry();
    // The button is centred horizontally within a pixel, with its bottom about 3 pixels above the
    // window's lower edge.
    EXPECT_NEAR(r.center().x(), window->width() / 2, 1);
    EXPECT_NEAR(window->height() - r.bottom(), 3, 1) << "just above the bottom edge";

    QPointer<ConfigViewController> alive(window);
    QTest::mouseClick(back, Qt::LeftButton);
    // Deletion on close is posted, so the deferred deletes are run before the QPointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

// The General pane's OK closes the settings window it stands in; standing alone it does nothing.
TEST_F(ConfigWindow, TheGeneralPanesOkClosesTheWindow)
{
    QWidget main;
    main.show();
    auto* window = new ConfigViewController(&main);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->open();
    auto* general = qobject_cast<GeneralConfigController*>(window->pane(ConfigViewTabViewItem::general));
    ASSERT_NE(general, nullptr);
    ASSERT_TRUE(general->m_ctrlOKButton->isVisible());
    QPointer<ConfigViewController> alive(window);
    QTest::mouseClick(general->m_ctrlOKButton, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());

    // With no enclosing settings window, clicking OK leaves the pane shown.
    GeneralConfigController alone;
    alone.show();
    alone.clickOKButton();
    EXPECT_TRUE(alone.isVisible());
}
