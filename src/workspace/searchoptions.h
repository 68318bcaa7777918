#pragma once

#include "workspace/cardsearch.h"

class ConfigFile;

// The search window's choices as the configuration file keeps them (section "Norvella").
struct SearchOptions {
    SearchScope scope = SearchScope::ThisGroup;
    bool ignoreCase = false;
    SearchFields fields{false, false, false, false, false, true, false, true};

    // Reloads the file's lines first. With both scope keys off (a hand-edited file) the search
    // looks in the selected group.
    static SearchOptions Read(ConfigFile& config);
    // Writes the eleven lines and saves the file.
    static bool Save(ConfigFile& config, const SearchOptions& options);
};
