#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;

// What shows a file's contents inside the quick preview window. The preview layer provides it (the
// same viewers as its pane); without one the window shows the icon and the information alone.
class QuickLookContent {
public:
    virtual ~QuickLookContent() = default;
    virtual QWidget* widget() = 0;
    // Shows a local path's contents (a folder or an empty path: nothing); never opens or runs the file.
    virtual void showPath(const QString& strPath) = 0;
    // Takes the viewer down (a medium stops).
    virtual void clear() = 0;
};
using QuickLookContentFactory = std::function<std::unique_ptr<QuickLookContent>(QWidget* parent)>;
void setQuickLookContentFactory(QuickLookContentFactory factory);

// The quick preview of one item, in a window of its own: the item's contents in the preview's viewers,
// with its icon, name, kind and size. It opens centred over the window it belongs to and leaves the
// focus there, so that the space bar there closes it again; Space and Escape close it from either window.
class QuickLookWindow : public QWidget {
    Q_OBJECT
public:
    explicit QuickLookWindow(QWidget* parent = nullptr);
    ~QuickLookWindow() override;

    // Shows a local path (a file or folder on disk). An empty path shows an empty window.
    void showPath(const QString& strPath);
    const QString& shownPath() const { return m_path; }

    QString kindText() const;
    QString sizeText() const;
    QString nameText() const;
    QuickLookContent* content() const { return m_content.get(); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void centreOverOwner();

    QString m_path;
    QLabel* m_icon = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_kind = nullptr;
    QLabel* m_size = nullptr;
    std::unique_ptr<QuickLookContent> m_content;
};
