/*
 * Checks the paths a start request hands over, and builds the text for command-line faults.
 * checkStartPaths sorts each path, in order, into usable or a localized problem sentence. The
 * other two functions only look up localized strings.
 */
#include "shell/start_paths.h"

#include "model/strings.h"
#include "services/file_queries.h"

#include <QFileInfo>

StartPaths checkStartPaths(const platform::InstanceRequest& request)
{
    // Compress takes folders; every other verb extracts what it is given.
    const bool extracts = request.verb != platform::InstanceVerb::Compress;
    StartPaths checked;
    for (const QString& path : request.paths) {
        // A missing path is reported before the folder test, so a missing folder is told as
        // missing rather than as a folder.
        if (!globalIsPathExist(path))
            checked.problems << localizedString(QStringLiteral("msg.startPathMissing")).arg(path);
        else if (extracts && QFileInfo(path).isDir())
            checked.problems << localizedString(QStringLiteral("msg.startFolderNotArchive")).arg(path);
        else
            checked.usable << path;
    }
    return checked;
}

QString commandLineUsage()
{
    return localizedString(QStringLiteral("msg.commandLineUsage"));
}

QString commandLineProblem(const QString& argument, CommandLineFault iFault, const QString& earlierVerb)
{
    switch (iFault) {
    // An unknown option falls through to the message after the switch.
    case CommandLineFault::unknownOption:
        break;
    case CommandLineFault::secondVerb:
        return localizedString(QStringLiteral("msg.commandLineTwoVerbs")).arg(earlierVerb, argument);
    case CommandLineFault::misplacedVerb:
        return localizedString(QStringLiteral("msg.commandLineMisplacedOption")).arg(argument);
    }
    return localizedString(QStringLiteral("msg.commandLineUnknownOption")).arg(argument);
}
