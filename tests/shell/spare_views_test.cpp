/*
 * Checks two small views. SaveNameViewController copies a proposed name into its field only when
 * it is shown, and then hands back whatever the field holds. RecommendTabController is a
 * fixed-size pane with a centred back button that hides it. Its first tab lists three placeholder
 * entries with no URL and open buttons that do nothing.
 */
#include "shell/promotion_pane.h"
#include "shell/save_name_view_controller.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

TEST(SaveNameView, TheProposedNameReachesTheFieldWhenTheViewLoads)
{
    // With no name proposed, the field stays empty after showing.
    SaveNameViewController empty;
    empty.show();
    EXPECT_EQ(empty.getFileName(), "");

    SaveNameViewController view;
    view.setFileName("report.zip");
    view.show();
    EXPECT_EQ(view.m_ctrlNameText->text(), "report.zip");
    // The field was filled at show time, so a later setFileName never reaches it.
    view.setFileName("later.zip");  // too late for the field
    EXPECT_EQ(view.getFileName(), "report.zip");
    view.m_ctrlNameText->setText(" a/b ");  // handed back as typed, unchecked
    EXPECT_EQ(view.getFileName(), " a/b ");
}

TEST(PromotionPane, ThreePlaceholderEntriesWithoutAddressesAndAnInertOpenButton)
{
    RecommendTabController pane;
    pane.show();
    EXPECT_EQ(pane.size(), QSize(620, 550));
    EXPECT_EQ(pane.tabView()->size(), QSize(620, 510));
    EXPECT_EQ(pane.backButton()->size(), QSize(56, 32));
    // Centred horizontally: (620 - 56) / 2 = 282.
    EXPECT_EQ(pane.backButton()->x(), (620 - 56) / 2);

    auto* list = qobject_cast<CryptocurrencyController*>(pane.tabView()->widget(0));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->numberOfItems(), 3);
    EXPECT_EQ(list->infos()[1].strIntroduceInfo, "test test test1");
    EXPECT_EQ(list->infos()[2].strIntroduceInfo, "test test test2");
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(list->infos()[i].strUrl.isEmpty());
        CollectionViewIntroduceItem* item = list->itemAt(i);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->m_ctrlTextView->toPlainText(), list->infos()[i].strIntroduceInfo);
        EXPECT_FALSE(item->m_ctrlImageView->pixmap().isNull());
        // Every entry in the list widget gets the same 480 by 130 size hint.
        EXPECT_EQ(list->m_ctrlCollectionView->item(i)->sizeHint(), QSize(480, 130));
        item->m_ctrlOpenButton->click();  // does nothing
        EXPECT_TRUE(pane.isVisible());
    }
    EXPECT_EQ(list->itemAt(3), nullptr);

    // An entry whose image name matches no image shows none.
    CollectionViewIntroduceItem lone;
    // An image name that matches no image leaves the pixmap null instead of failing.
    lone.showInfo(CryptocurrencyInfo{"no-such-image", "x", {}});
    EXPECT_TRUE(lone.m_ctrlImageView->pixmap().isNull());

    // The back button hides the whole pane.
    pane.backButton()->click();
    EXPECT_FALSE(pane.isVisible());
}

}  // namespace
