/*
 * An empty widget that fills its background from the palette.
 */
#include "shell/pane_placeholder.h"

PanePlaceholder::PanePlaceholder(Kind kind, QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    // The Centre kind paints with the Base colour; every other kind paints with Window.
    setBackgroundRole(kind == Centre ? QPalette::Base : QPalette::Window);
}
