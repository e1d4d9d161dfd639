#pragma once

#include "model/enumeratable.h"

#include <QString>
#include <QtGlobal>

// Enumerations held by the settings groups and shared by the panes. Raw values are their
// stored form; they follow declaration order and never change.

// Key by which a pane's list is sorted.
enum class SortBy : qint64 { name = 0, addTime = 1, createTime = 2, modifytime = 3, size = 4, kind = 5, path = 6 };

// Sort direction. It has no stored form.
enum class SortWay { ascend, descend };

// Where the result of an operation goes: beside its source, a folder asked for each time, or
// the group's save folder.
enum class SaveWay : quint64 { sameToSource = 0, askMe = 1, custom = 2 };

// What dragging archive files does.
enum class ArchiveFileDragWay : qint64 { copy = 0, move = 1, uncompressOnly = 2, askMe = 3 };

// What dragging normal files, or a mixture of archives and normal files, does.
enum class NorArchiveFileDragWay : qint64 { copy = 0, move = 1, compress = 2, package = 3, askMe = 4 };

// Declared for the toolbar's display styles; nothing stores or reads it yet.
enum class MainToolbarShow : quint64 { iconAndText = 0, iconOnly = 1, textOnly = 2 };

template <>
struct EnumeratableEnumType<SortBy> {
    static constexpr std::array allValues{SortBy::name, SortBy::addTime, SortBy::createTime, SortBy::modifytime,
                                          SortBy::size, SortBy::kind,    SortBy::path};
};
template <>
struct EnumeratableEnumType<SaveWay> {
    static constexpr std::array allValues{SaveWay::sameToSource, SaveWay::askMe, SaveWay::custom};
};
template <>
struct EnumeratableEnumType<ArchiveFileDragWay> {
    static constexpr std::array allValues{ArchiveFileDragWay::copy, ArchiveFileDragWay::move,
                                          ArchiveFileDragWay::uncompressOnly, ArchiveFileDragWay::askMe};
};
template <>
struct EnumeratableEnumType<NorArchiveFileDragWay> {
    static constexpr std::array allValues{NorArchiveFileDragWay::copy, NorArchiveFileDragWay::move,
                                          NorArchiveFileDragWay::compress, NorArchiveFileDragWay::package,
                                          NorArchiveFileDragWay::askMe};
};
template <>
struct EnumeratableEnumType<MainToolbarShow> {
    static constexpr std::array allValues{MainToolbarShow::iconAndText, MainToolbarShow::iconOnly,
                                          MainToolbarShow::textOnly};
};

// The comparison result (-1 or +1) that two items already in the wanted order give; sorting
// code keeps a pair in place when its comparison equals this key.
constexpr int key(SortWay way)
{
    return way == SortWay::ascend ? -1 : 1;
}

// Localized labels of the drag choices.
QString text(ArchiveFileDragWay way);
QString text(NorArchiveFileDragWay way);
