#pragma once

#include <QString>

class ConfigFile;
struct LockSettings;
struct SettingsSnapshot;
struct ViewSettings;

// Reads the program's settings by key into the settings snapshot, the lock's settings and the
// view settings, applying
// each key's default and clamp, computes KeyRounds and reloads ListConf from the file.
// Each key stands on its own: a missing or bad value gives that key's default and the
// remaining keys are still read.
void LoadSettings(ConfigFile& config, SettingsSnapshot& settings, LockSettings& lock, ViewSettings& view);

// Writes the main window's own lines (window size, view toggles, alphabet expiry, the shell
// entry flag) into ListConf and saves it whole. view.Width/Height are the window's current size.
bool SaveLayoutSettings(ConfigFile& config, const SettingsSnapshot& settings, const ViewSettings& view,
                        QString* error = nullptr);
