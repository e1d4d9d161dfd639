#pragma once

#include <QWidget>

class QLabel;

// The quick preview of one item, in a window of its own. For now it shows the item's icon, kind and
// size; it never opens or runs the file.
class QuickLookWindow : public QWidget {
    Q_OBJECT
public:
    explicit QuickLookWindow(QWidget* parent = nullptr);

    // Shows a local path (a file or folder on disk). An empty path shows an empty window.
    void showPath(const QString& strPath);
    const QString& shownPath() const { return m_path; }

    QString kindText() const;
    QString sizeText() const;
    QString nameText() const;

private:
    QString m_path;
    QLabel* m_icon = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_kind = nullptr;
    QLabel* m_size = nullptr;
};
