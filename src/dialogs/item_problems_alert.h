#pragma once

#include "dialogs/alert_kinds.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QListWidget;

// The alert that tells a failed job with its items: the kind's icon, a bold headline (the archive's
// or the item's name), what happened, and the failing items with their reasons in a list that
// scrolls when there are many (its lines can be selected and copied). One button, "msg.ok". It hangs
// from the window as a sheet and stays until the user dismisses it. GUI thread only.
class ItemProblemsAlert final : public QDialog {
    Q_OBJECT
public:
    ItemProblemsAlert(QWidget* window, const QString& title, const QString& message, const QStringList& lines,
                      AlertKind kind);

    QString title() const;
    QString message() const;
    QStringList lines() const;
    AlertKind kind() const { return m_kind; }

private:
    AlertKind m_kind;
    QString m_title;
    QString m_message;
    QListWidget* m_list = nullptr;
};

// Opens the alert (deleted when closed) and returns at once.
ItemProblemsAlert* showItemProblemsAlert(QWidget* window, const QString& title, const QString& message,
                                         const QStringList& lines, AlertKind kind);
