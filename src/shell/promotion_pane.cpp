/*
 * Builds the introduction pane. RecommendTabController holds a fixed-size tab view whose one tab
 * is a CryptocurrencyController. That controller fills an icon-mode list once, while it is
 * constructed, with one CollectionViewIntroduceItem widget per entry in its fixed list. Each entry
 * widget renders its image from the icon resources by name and shows its text read-only. The back
 * button closes the window that holds the pane.
 */
#include "shell/promotion_pane.h"

#include "model/strings.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

constexpr QSize kPaneSize(620, 550);
constexpr QSize kTabSize(620, 510);
constexpr QSize kBackButtonSize(56, 32);

QPixmap imageNamed(const QString& name, const QSize& box)
{
    const QIcon icon(QStringLiteral(":/icons/%1.svg").arg(name));
    // An empty name or a null icon gives an empty pixmap, so the label shows no image; otherwise
    // the icon is rendered to fit the given box.
    return icon.isNull() || name.isEmpty() ? QPixmap() : icon.pixmap(box);
}

}  // namespace

CollectionViewIntroduceItem::CollectionViewIntroduceItem(QWidget* parent)
    : QWidget(parent), m_ctrlImageView(new QLabel(this)), m_ctrlTextView(new QTextEdit(this)),
      m_ctrlOpenButton(new QPushButton(localizedString(QStringLiteral("msg.promotionOpen")), this))
{
    // The label's fixed 96-by-96 size is also the box that showInfo renders the image into.
    m_ctrlImageView->setFixedSize(96, 96);
    m_ctrlImageView->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The text is for display only; the user cannot edit it.
    m_ctrlTextView->setReadOnly(true);
    m_ctrlTextView->setAcceptRichText(false);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_ctrlImageView, 0, Qt::AlignTop);
    // Only the text takes spare width (stretch 1); the image keeps to the top and the button to
    // the bottom.
    layout->addWidget(m_ctrlTextView, 1);
    layout->addWidget(m_ctrlOpenButton, 0, Qt::AlignBottom);
    connect(m_ctrlOpenButton, &QPushButton::clicked, this, &CollectionViewIntroduceItem::clickOpenButton);
    initData();
}

void CollectionViewIntroduceItem::initData()
{
    // No border around an entry.
    setContentsMargins(0, 0, 0, 0);
}

void CollectionViewIntroduceItem::showInfo(const CryptocurrencyInfo& sInfo)
{
    // Calling this again replaces the entry's image and text; the open button is left as it is.
    m_ctrlImageView->setPixmap(imageNamed(sInfo.strImageName, m_ctrlImageView->size()));
    m_ctrlTextView->setPlainText(sInfo.strIntroduceInfo);
}

CryptocurrencyController::CryptocurrencyController(QWidget* parent)
    : QWidget(parent), m_ctrlCollectionView(new QListWidget(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_ctrlCollectionView);
    initCtrl();
    initData();
}

void CryptocurrencyController::initCtrl()
{
    // Together these give a single top-to-bottom column that does not wrap, whose entries can be
    // neither selected nor dragged.
    m_ctrlCollectionView->setViewMode(QListView::IconMode);
    m_ctrlCollectionView->setFlow(QListView::TopToBottom);
    m_ctrlCollectionView->setWrapping(false);
    m_ctrlCollectionView->setSelectionMode(QAbstractItemView::NoSelection);
    m_ctrlCollectionView->setMovement(QListView::Static);
}

void CryptocurrencyController::initData()
{
    // Placeholders: nothing is promoted and no entry leads anywhere.
    m_sCryptocurrencyInfos = {
        {QStringLiteral("brambole"), localizedString(QStringLiteral("msg.promotionIntroduction")), QString()},
        {QStringLiteral("compress"), QStringLiteral("test test test1"), QString()},
        {QStringLiteral("extract"), QStringLiteral("test test test2"), QString()},
    };
    for (const CryptocurrencyInfo& info : m_sCryptocurrencyInfos) {
        auto* item = new QListWidgetItem(m_ctrlCollectionView);
        // The item reserves a 480-by-130 row. The entry widget is made without a parent and is
        // placed over that row, and setItemWidget makes the list its owner.
        item->setSizeHint(QSize(kItemWidth, kItemHeight));
        auto* view = new CollectionViewIntroduceItem;
        view->showInfo(info);
        m_ctrlCollectionView->setItemWidget(item, view);
    }
}

CollectionViewIntroduceItem* CryptocurrencyController::itemAt(int index) const
{
    QListWidgetItem* item = m_ctrlCollectionView->item(index);
    // Because of qobject_cast, the result is null for an index with no item and for an item whose
    // widget is not an entry.
    return item ? qobject_cast<CollectionViewIntroduceItem*>(m_ctrlCollectionView->itemWidget(item)) : nullptr;
}

RecommendTabController::RecommendTabController(QWidget* parent) : QWidget(parent), m_tabView(new QTabWidget(this))
{
    // The list is created without a parent; addTab places it under the tab view.
    m_tabView->addTab(new CryptocurrencyController, localizedString(QStringLiteral("msg.promotionTab")));
    initCtrl();
}

void RecommendTabController::initCtrl()
{
    // The pane is fixed at 620 by 550. With the tab view at its top-left corner, 620 by 510, a
    // 40-pixel strip is left below for the back button.
    setFixedSize(kPaneSize);
    m_tabView->setGeometry(QRect(QPoint(0, 0), kTabSize));
    m_backButton = new QPushButton(this);
    m_backButton->setIcon(QIcon(QStringLiteral(":/icons/myUp.svg")));
    // The icon is 40 by 24 inside the 56-by-32 button.
    m_backButton->setIconSize(kBackButtonSize - QSize(16, 8));
    m_backButton->setFixedSize(kBackButtonSize);
    // Centred across the pane and 2 pixels above its bottom: x = (620 - 56) / 2 = 282, y = 550 -
    // 32 - 2 = 516.
    m_backButton->move((width() - m_backButton->width()) / 2, height() - m_backButton->height() - 2);
    connect(m_backButton, &QPushButton::clicked, this, &RecommendTabController::clickBackButton);
}

void RecommendTabController::clickBackButton()
{
    // Closes the top-level window that holds the pane; when the pane has no parent, that window is
    // the pane itself.
    window()->close();
}
