#include "dialogs/alert_kinds.h"

#include "services/file_icons.h"

#include <QIcon>
#include <QStyle>

QString alertIconName(AlertKind kind)
{
    switch (kind) {
    case AlertKind::error: return QStringLiteral("dialog-error");
    case AlertKind::warning: return QStringLiteral("dialog-warning");
    case AlertKind::question: return QStringLiteral("dialog-question");
    case AlertKind::information: break;
    }
    return QStringLiteral("dialog-information");
}

QMessageBox::Icon alertStandardIcon(AlertKind kind)
{
    switch (kind) {
    case AlertKind::error: return QMessageBox::Critical;
    case AlertKind::warning: return QMessageBox::Warning;
    case AlertKind::question: return QMessageBox::Question;
    case AlertKind::information: break;
    }
    return QMessageBox::Information;
}

void setAlertKind(QMessageBox* alert, AlertKind kind)
{
    alert->setIcon(alertStandardIcon(kind));
    // Outside a desktop session the style falls back to its own drawings; the theme's icon is the one
    // users know from the rest of the desktop.
    globalUseDesktopIconTheme();
    const QIcon themed = QIcon::fromTheme(alertIconName(kind));
    if (themed.isNull())
        return;
    const int size = alert->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, alert);
    alert->setIconPixmap(themed.pixmap(QSize(size, size), alert->devicePixelRatio()));
    // The pixmap replaces the standard icon, and with it the kind the box knew.
    alert->setProperty(kAlertKindProperty, alertIconName(kind));
}
