#pragma once
#include <functional>
#include <string>
#include <vector>

namespace vesk {

// Reads a definition file into a slot of the table; true when accepted.
using ReadDefinition = std::function<bool(const std::string& fileName, int slot)>;

// A definition file that could not be read or was cut short, and the
// error's text.
struct DamagedDefinition {
    std::string fileName;
    std::string error;
};

struct GameListResult {
    int accepted = 0;
    std::vector<DamagedDefinition> damaged;
};

// Examines every one of `names`, in their order. Each is read into the slot
// after the last accepted one, so accepted games take consecutive slots
// from 0; `accepted(slot)` runs after each acceptance. An error from `read`
// passes over that file only: it is kept with the file's name, and the walk
// goes on with the next one.
GameListResult readGameList(
    const std::vector<std::string>& names, const ReadDefinition& read, const std::function<void(int slot)>& accepted);

// The text that names damaged definitions: one line per file after
// `linePrefix`, its error followed by the file's name unless the error names
// it already; beyond `limit` files, one line says how many more there are.
std::string damagedDefinitionsText(
    const std::vector<DamagedDefinition>& damaged, std::size_t limit, const std::string& linePrefix = {});

}  // namespace vesk
