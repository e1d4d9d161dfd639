#include "shell/pane_widths.h"

#include "model/settings_store.h"

namespace {

const QString kGroup = QStringLiteral("WindowLayout");
const QString kPreviewWidth = QStringLiteral("previewWidth");

}  // namespace

double rememberedPreviewWidth()
{
    const std::optional<QVariantMap> layout = settingsStore().dictionary(kGroup);
    if (!layout)
        return 0;
    bool ok = false;
    const int width = layout->value(kPreviewWidth).toInt(&ok);
    // A damaged or hand-edited value must not open a pane wider than any screen.
    return ok && width > 0 && width < 10000 ? width : 0;
}

void rememberPreviewWidth(double width)
{
    QVariantMap layout = settingsStore().dictionary(kGroup).value_or(QVariantMap{});
    layout.insert(kPreviewWidth, int(width));
    settingsStore().setDictionary(kGroup, layout);
    settingsStore().synchronize();
}
