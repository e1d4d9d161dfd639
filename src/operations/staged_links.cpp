#include "operations/staged_links.h"

#include "operations/destination_rule.h"
#include "posix/folder_walk.h"
#include "services/free_names.h"
#include "services/path_strings.h"
#include "services/file_system_calls.h"
#include "services/renaming.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

using posix::listNames;
using services::fs::UniqueFd;

// Links followed while one target is judged, and targets nested in targets: as the engine allows.
constexpr int kLinkBudget = 40;
// How many entries the walk reads between two looks at the cancel flag.
constexpr int kCancelStride = 1024;

const QString kLeadsOut = QStringLiteral("Link points outside the destination");

// One folder on the way down: its name in its parent, its identity, and its names still to look at.
struct Level {
    std::string name;
    dev_t device;
    ino_t inode;
    timespec mtime;
    std::vector<std::string> names;
    size_t next = 0;
};

QStringList componentsOf(const std::vector<Level>& levels, const std::string& name)
{
    QStringList components;
    for (size_t i = 1; i < levels.size(); ++i)
        components << QFile::decodeName(QByteArray::fromStdString(levels[i].name));
    components << QFile::decodeName(QByteArray::fromStdString(name));
    return components;
}

std::string native(const QString& component)
{
    return QFile::encodeName(component).toStdString();
}

// The folder `components` below the open folder `root`, entered one plain folder at a time: a link on
// the way is never followed.
UniqueFd openChain(int root, const QStringList& components, qsizetype count)
{
    UniqueFd current(::openat(root, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (qsizetype i = 0; i < count && current.get() >= 0; ++i)
        current.reset(::openat(current.get(), native(components[i]).c_str(),
                               O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    return current;
}

bool lookup(int root, const QStringList& components, struct stat& st)
{
    if (components.isEmpty())
        return ::fstat(root, &st) == 0;
    const UniqueFd parent = openChain(root, components, components.size() - 1);
    return parent.get() >= 0 &&
           ::fstatat(parent.get(), native(components.last()).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// The target walked the way the kernel would, from the folder `cur` below the bound folder `root`,
// following the links that are there. Refused: an absolute target, one that climbs above the bound or
// out of a folder that is not there, or that needs too many links (the engine's own rule).
bool resolvesInside(int root, QStringList& cur, const QByteArray& target, int& budget, int depth)
{
    if (target.isEmpty() || target.startsWith('/') || depth > kLinkBudget)
        return false;
    for (const QByteArray& part : target.split('/')) {
        if (part.isEmpty() || part == ".")
            continue;
        struct stat st {};
        if (part == "..") {
            if (cur.isEmpty() || !lookup(root, cur, st) || !S_ISDIR(st.st_mode))
                return false;
            cur.removeLast();
            continue;
        }
        cur << QFile::decodeName(part);
        if (!lookup(root, cur, st) || !S_ISLNK(st.st_mode))
            continue;
        if (--budget < 0)
            return false;
        const UniqueFd parent = openChain(root, cur, cur.size() - 1);
        QByteArray inner(PATH_MAX, '\0');
        const ssize_t n = parent.get() < 0 ? -1
                                           : ::readlinkat(parent.get(), native(cur.last()).c_str(), inner.data(),
                                                          size_t(inner.size()));
        if (n <= 0 || n >= inner.size())
            return false;
        inner.truncate(n);
        cur.removeLast();
        if (!resolvesInside(root, cur, inner, budget, depth + 1))
            return false;
    }
    return true;
}

bool staysInside(int root, const QStringList& folder, const QByteArray& target)
{
    QStringList cur = folder;
    int budget = kLinkBudget;
    return resolvesInside(root, cur, target, budget, 0);
}

// A link placed by this extraction: its folder below the bound and its name there.
struct Placed {
    QStringList folder;
    QString name;
    QString entry;
};

}  // namespace

bool takeStagedLinks(const QString& staging, std::vector<StagedLink>& links, const std::function<bool()>& cancelled)
{
    UniqueFd current(::open(QFile::encodeName(staging).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (current.get() < 0 || ::fstat(current.get(), &st) != 0)
        return false;
    std::vector<Level> levels;
    levels.push_back(Level{std::string(), st.st_dev, st.st_ino, st.st_mtim, {}, 0});
    if (listNames(current.get(), levels.back().names) != 0)
        return false;
    int stride = 0;
    for (;;) {
        Level& level = levels.back();
        UniqueFd child;
        while (child.get() < 0 && level.next < level.names.size()) {
            if (++stride % kCancelStride == 0 && cancelled && cancelled())
                return false;
            const std::string& name = level.names[level.next++];
            if (::fstatat(current.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            if (S_ISLNK(st.st_mode)) {
                std::string target(PATH_MAX, '\0');
                const ssize_t n = ::readlinkat(current.get(), name.c_str(), target.data(), target.size());
                if (n > 0 && size_t(n) < target.size()) {
                    target.resize(size_t(n));
                    links.push_back({componentsOf(levels, name), QByteArray::fromStdString(target), st.st_mtim,
                                     level.mtime, QString()});
                }
                // Unreadable or not, no link stays in the staging folder unjudged.
                ::unlinkat(current.get(), name.c_str(), 0);
            } else if (S_ISDIR(st.st_mode)) {
                child.reset(::openat(current.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            }
        }
        if (child.get() >= 0) {
            if (::fstat(child.get(), &st) != 0)
                continue;
            levels.push_back(Level{level.names[level.next - 1], st.st_dev, st.st_ino, st.st_mtim, {}, 0});
            current = std::move(child);
            if (listNames(current.get(), levels.back().names) != 0)
                return false;
            continue;
        }
        if (levels.size() == 1)
            return true;
        // Back up through "..", checked against the folder that was left: a tree moved away meanwhile
        // stops the walk instead of leading it elsewhere.
        levels.pop_back();
        UniqueFd parent(::openat(current.get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (parent.get() < 0 || ::fstat(parent.get(), &st) != 0 || st.st_dev != levels.back().device ||
            st.st_ino != levels.back().inode)
            return false;
        current = std::move(parent);
    }
}

bool placeStagedLinks(DestinationPlan& plan, const std::vector<StagedLink>& links, ItemProblems& problems)
{
    if (links.empty())
        return true;
    const quint64 before = problems.total();
    const bool ownFolder = !plan.strFolderName.isEmpty();
    // The folder the extraction was published into: the archive's own folder, or the destination.
    const QString bound = QDir::cleanPath(ownFolder ? plan.strRootPath : plan.strStorePath);
    const UniqueFd root(::open(QFile::encodeName(bound).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    std::vector<Placed> placed;
    // The folders that held links, below the bound, each with the time the engine gave it.
    std::vector<std::pair<QStringList, timespec>> heldLinks;
    for (const StagedLink& link : links) {
        const QString entry = link.entry.isEmpty() ? link.components.join(u'/') : link.entry;
        // The link's folder below the bound, where its item went.
        QStringList folder;
        if (ownFolder) {
            folder = link.components.mid(0, link.components.size() - 1);
        } else if (link.components.size() > 1) {
            const QString top = link.components.first();
            QString base = plan.publishedAs.value(top);
            if (base.isEmpty() && !plan.strKeptPath.isEmpty())
                base = pathByAppendingComponent(plan.strKeptPath, top);
            const QString relative = QDir(bound).relativeFilePath(QDir::cleanPath(base));
            if (base.isEmpty() || relative.startsWith(QLatin1String(".."))) {
                problems.append({entry, QString::fromLocal8Bit(std::strerror(ENOENT)), false});
                continue;
            }
            folder = relative.split(u'/', Qt::SkipEmptyParts);
            folder << link.components.mid(1, link.components.size() - 2);
        }
        if (link.components.size() > 1)
            heldLinks.emplace_back(folder, link.folderMtime);
        const bool isTop = !ownFolder && folder.isEmpty() && link.components.last() == plan.strTopName;
        if (root.get() < 0 || !staysInside(root.get(), folder, link.target)) {
            problems.append({entry, kLeadsOut, true});
            if (isTop)
                plan.strRootPath = plan.strStorePath;
            continue;
        }
        const UniqueFd parent = openChain(root.get(), folder, folder.size());
        const QByteArray nativeTarget = link.target;
        auto make = [&](const QString& name) {
            return ::symlinkat(nativeTarget.constData(), parent.get(), native(name).c_str()) == 0 ? 0 : errno;
        };
        QString name = link.components.last();
        int error = parent.get() < 0 ? errno : 0;
        if (error == 0 && folder.isEmpty()) {
            // A top-level link: the archive's one item takes its own name, the user's namesake moved
            // aside first; anything else beside it takes a free name.
            if (name == plan.strTopName && plan.bFreeTopName &&
                !globalRenameIfPathIsExist(bound, name, &plan.strNamesakeMovedTo))
                error = EEXIST;
            const QString stem = nameNoExtension(name).isEmpty() ? name : nameNoExtension(name);
            const QString extension = nameNoExtension(name).isEmpty() ? QString() : fileExtension(name);
            const QString made = error ? QString() : services::createAtFirstFreePath(
                [&](qint64 n) {
                    return pathByAppendingComponent(bound, n == 1 ? name : stem + u' ' + QString::number(n) + extension);
                },
                [&](const QString& candidate) { return make(candidate.section(u'/', -1)); }, &error);
            name = made.section(u'/', -1);
            if (!made.isEmpty()) {
                plan.publishedAs.insert(entry, made);
                if (isTop)
                    plan.strRootPath = made;
            }
        } else if (error == 0) {
            error = make(name);
        }
        if (error != 0) {
            problems.append({entry, QString::fromLocal8Bit(std::strerror(error)), false});
            continue;
        }
        const timespec times[2] = {{0, UTIME_OMIT}, link.mtime};
        ::utimensat(parent.get(), native(name).c_str(), times, AT_SYMLINK_NOFOLLOW);
        placed.push_back({folder, name, entry});
    }
    // A link placed later can turn the way of an earlier one outward: each is judged again.
    for (const Placed& link : placed) {
        const UniqueFd parent = openChain(root.get(), link.folder, link.folder.size());
        QByteArray target(PATH_MAX, '\0');
        const ssize_t n = parent.get() < 0 ? -1
                                           : ::readlinkat(parent.get(), native(link.name).c_str(), target.data(),
                                                          size_t(target.size()));
        if (n <= 0 || n >= target.size())
            continue;
        target.truncate(n);
        if (!staysInside(root.get(), link.folder, target)) {
            ::unlinkat(parent.get(), native(link.name).c_str(), 0);
            problems.append({link.entry, kLeadsOut, true});
        }
    }
    // Last, once no link is made or taken away any more. The folders the extraction was published
    // into are not the archive's: they take the time of what was put in them.
    for (const auto& [folder, mtime] : heldLinks) {
        const UniqueFd held = openChain(root.get(), folder, folder.size());
        const timespec times[2] = {{0, UTIME_OMIT}, mtime};
        if (held.get() >= 0)
            ::futimens(held.get(), times);
    }
    return problems.total() == before;
}
