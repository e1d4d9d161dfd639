#pragma once

// The stages of the update group ("a", "u", "d", "rn") that runUpdateCommand (update_command.cpp)
// goes through: the new archive's format and name (update_format.cpp), the items of the new archive
// from the old ones and the sources (update_items.cpp), and what follows once the archives are in
// place (update_finish.cpp).

#include "engine/command_table.h"
#include "engine/item_properties.h"
#include "engine/size_text.h"
#include "engine/source_scanner.h"
#include "engine/update_callback.h"
#include "engine/update_source.h"

#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace brambole::engine::update_stages {

// update_format.cpp
std::string extensionOf(const std::string& path);
bool isSingleStreamFormat(const std::string& name);
int chooseNewFormat(const CommandContext& context, std::string& archivePath);
std::string withFormatExtension(const CommandContext& context, const std::string& name);

// update_items.cpp
std::vector<std::pair<std::string, std::string>> renamePairs(const std::vector<NameItem>& names);
std::string renamed(const std::string& path, const std::vector<std::pair<std::string, std::string>>& pairs,
                    bool caseSensitive);
UpdateState compareWithArchive(const SourceItem& source, const ItemProperties& old, const std::string& formatName);
void linkHardLinks(std::vector<UpdateItem>& items);
void printPlan(const std::vector<UpdateItem>& items, const ItemCounts& dropped, UpdateSource* old);

// update_finish.cpp
std::optional<timespec> newestItemTime(const std::vector<UpdateItem>& items);
void deleteStoredSources(const std::vector<const SourceItem*>& stored);

}  // namespace brambole::engine::update_stages
