#pragma once

#include <QMessageBox>
#include <QString>

// What an alert tells, which decides its icon: the desktop theme's icon of that kind (dialog-error,
// dialog-warning, dialog-question, dialog-information), so that a failure does not look like a tip.
enum class AlertKind {
    error,        // something the user asked for failed
    warning,      // it went through, or may, but not as asked; or the input cannot be taken
    question,     // the alert asks the user to choose
    information,  // a plain report
};

// The freedesktop icon name of the kind.
QString alertIconName(AlertKind kind);

// The message box's standard icon of the kind (its accessible role and the style's own picture).
QMessageBox::Icon alertStandardIcon(AlertKind kind);

// Gives the box the kind's icon, the theme's where the theme has one; the box's property
// kAlertKindProperty then holds the icon's name.
inline constexpr char kAlertKindProperty[] = "alertKind";
void setAlertKind(QMessageBox* alert, AlertKind kind);
