#include "shell/toolbar_launchers.h"

ToolbarLaunchers& toolbarLaunchers()
{
    static ToolbarLaunchers launchers;
    return launchers;
}
