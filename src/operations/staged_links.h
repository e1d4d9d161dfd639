#pragma once

#include "model/item_problems.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <ctime>
#include <functional>
#include <vector>

struct DestinationPlan;

// The symbolic links of a staged extraction. The engine judges a link inside the staging folder, where
// the destination's own items are not: "mylink -> abs/victim.txt" stays inside there, yet beside the
// user's link "abs -> elsewhere" it leads out. So the links are taken out of the staging folder before
// publishing and placed only after the rest is published, each judged where it lands.
struct StagedLink {
    QStringList components;  // the link's path below the staging folder
    QByteArray target;
    timespec mtime{};
    // The time of the folder that held it as the engine left it: taking the link out and placing it
    // again both change that folder, whose time is the archive's.
    timespec folderMtime{};
    // How problems name the link, and the key its path gets in publishedAs; the components joined
    // when empty.
    QString entry;
};

// Takes every link out of the staging folder (at any depth, one folder open at a time) and records it.
// False when `cancelled` said so on the way, or the folder could not be read (what was taken then is
// in `links` all the same).
bool takeStagedLinks(const QString& staging, std::vector<StagedLink>& links, const std::function<bool()>& cancelled);

// Places the taken links where their items were published (see DestinationPlan::publishedAs; items
// that stayed in the kept folder are found there), each only when its target, read from there,
// resolves inside the folder the extraction was published into, the links placed before it and the
// user's items included. The first of several components is looked up in publishedAs as it stands: a
// top-level name, or any other key a caller recorded there (chosen items, each moved out on its own).
// A link that leads out, or that a later link turned outward, is not placed (or is taken away again)
// and is reported as left out; one that cannot be made is reported as failed.
// Each folder that held a link gets back the time the engine gave it.
// A top-level link is published like any top-level item (the plan's publishedAs and root follow it);
// when the archive's one item is a link that is refused, the root becomes the destination itself.
// False when any link was not placed: like the engine's refusal, that fails the extraction.
bool placeStagedLinks(DestinationPlan& plan, const std::vector<StagedLink>& links, ItemProblems& problems);
