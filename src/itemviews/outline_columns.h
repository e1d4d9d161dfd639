#pragma once

#include <QObject>
#include <QSet>
#include <QTimer>

class QTreeView;

// The column widths of an outline over an OutlineModel. The name column takes the width the others
// leave. The date and size columns are as wide as the widest text their fixed formats can give; the
// kind and comment columns as wide as the texts of a folder's first rows, a bounded sample, so that
// a folder of a million entries costs no more than a small one (measuring every row would hold the
// GUI thread for seconds). Every width is at least that of the column's title. The columns other
// than the name stay the user's to drag, and one the user has dragged keeps its width from then on.
class OutlineColumnFitter : public QObject {
    Q_OBJECT
public:
    // The rows of the shown folder whose texts the kind and comment columns are fitted to; the
    // header's own fitting (a double click on a column's edge) considers as many.
    static constexpr int kSampleRows = 200;

    // Installs itself on the view (its parent), whose model must be set already and stay the same.
    explicit OutlineColumnFitter(QTreeView* view);

    // Fits now the columns the user has not dragged.
    void fit();

    // The width a cell of the view needs to show the text in full.
    static int cellWidth(const QTreeView* view, const QString& text);
    // The widest text a date or size cell can show.
    static int widestDateWidth(const QTreeView* view);
    static int widestSizeWidth(const QTreeView* view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int sampledWidth(int column) const;

    QTreeView* m_view;
    // Fitting after the model changes waits for the event loop, so that a burst of changes (a listing
    // inserting its rows) costs one fit.
    QTimer m_pending;
    QSet<int> m_userSized;
    // The widths of the fixed formats in the view's font; -1 until measured.
    int m_dateWidth = -1;
    int m_sizeWidth = -1;
    bool m_fitting = false;
};

// Makes the outline's columns fit as above.
void fitOutlineColumns(QTreeView* view);
