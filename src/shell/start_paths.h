#pragma once

// What a start from outside the window asks of paths (the command line, a second start handing its
// files over, a file manager's action), checked before anything runs: a path where nothing exists is
// told, and so is a folder given to be extracted, each by name and by what is wrong with it. Whether a
// file is an archive only its extraction can say.

#include "platform/single_instance.h"

#include <QString>
#include <QStringList>

struct StartPaths {
    QStringList usable;    // in their order
    QStringList problems;  // one sentence per path that cannot be used, in their order
};
StartPaths checkStartPaths(const platform::InstanceRequest& request);

// The command line's usage text (--help).
QString commandLineUsage();

// What is wrong with the argument that the command line stopped at.
enum class CommandLineFault {
    unknownOption,  // an option this program does not know
    secondVerb,     // a verb after another one (`earlierVerb`): each asks for something else
    misplacedVerb,  // the same verb again, or a verb after a file
};
QString commandLineProblem(const QString& argument, CommandLineFault iFault, const QString& earlierVerb = {});
