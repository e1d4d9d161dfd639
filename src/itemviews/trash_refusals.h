#pragma once

// What a Move to Trash tells when the Trash refused some of its items. Both panes tell it the same way.

#include <QList>
#include <QString>

class QWidget;

struct TrashRefusal {
    QString strPath;
    QString strReason;  // why, as the Trash said it
};

// One alert on the window: for one item "“a.txt” could not be moved to the Trash: <why>", for several the
// list of items with why each stayed. Nothing for none. Returns at once.
void globalTellTrashRefusals(QWidget* sWindow, const QList<TrashRefusal>& sRefusals);
