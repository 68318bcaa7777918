#pragma once

#include <QString>

class ConfigFile;
struct MainState;
struct ViewSettings;

// Reads the main window's settings by key into its hidden state and view settings, applying
// each key's default and clamp, computes KeyRounds and reloads ListConf from the file.
// Each key stands on its own: a missing or bad value gives that key's default and the
// remaining keys are still read.
void LoadSettings(ConfigFile& config, MainState& state, ViewSettings& view);

// Writes the main window's own lines (window size, view toggles, alphabet expiry, the shell
// entry flag) into ListConf and saves it whole. view.Width/Height are the window's current size.
bool SaveLayoutSettings(ConfigFile& config, MainState& state, const ViewSettings& view,
                        QString* error = nullptr);
