#pragma once

#include <QList>
#include <QString>
#include <QTabWidget>
#include <QWidget>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTextEdit;

// A pane of introduction entries: a tab view with a back button at its foot, whose list shows entries
// of an image, a text and an open button. Nothing in the application leads to it; it holds three fixed
// placeholder entries, carries no web address, and its open buttons do nothing.

struct CryptocurrencyInfo {
    QString strImageName;      // an image resource by name
    QString strIntroduceInfo;  // the text shown
    QString strUrl;            // nothing reads it
};

// One entry of the list: the entry's image, its text and an open button that does nothing.
class CollectionViewIntroduceItem : public QWidget {
    Q_OBJECT
public:
    explicit CollectionViewIntroduceItem(QWidget* parent = nullptr);

    void initData();
    void clickOpenButton() {}
    void showInfo(const CryptocurrencyInfo& sInfo);

    QLabel* m_ctrlImageView;
    QTextEdit* m_ctrlTextView;
    QPushButton* m_ctrlOpenButton;
};

// The list of entries, filled once when it is made.
class CryptocurrencyController : public QWidget {
    Q_OBJECT
public:
    static constexpr int kItemWidth = 480;
    static constexpr int kItemHeight = 130;

    explicit CryptocurrencyController(QWidget* parent = nullptr);

    const QList<CryptocurrencyInfo>& infos() const { return m_sCryptocurrencyInfos; }
    int numberOfItems() const { return int(m_sCryptocurrencyInfos.size()); }
    // The item widget for an entry, or null for an index outside the list.
    CollectionViewIntroduceItem* itemAt(int index) const;

    QListWidget* m_ctrlCollectionView;

private:
    void initCtrl();
    void initData();

    QList<CryptocurrencyInfo> m_sCryptocurrencyInfos;
};

// The tab view that holds the list, 620 by 550, with the back button that closes the pane.
class RecommendTabController : public QWidget {
    Q_OBJECT
public:
    explicit RecommendTabController(QWidget* parent = nullptr);

    QTabWidget* tabView() const { return m_tabView; }
    QPushButton* backButton() const { return m_backButton; }
    void clickBackButton();

private:
    void initCtrl();

    QTabWidget* m_tabView;
    QPushButton* m_backButton = nullptr;
};
