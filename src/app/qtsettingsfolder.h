#pragma once

#include <QString>

// Qt keeps its own settings, among them its file dialogs' history of visited folders (card and
// key-file folders), in "QtProject.conf" under the user's configuration folder. They are put in
// the program folder instead, so that everything the program keeps lies there.
namespace QtSettingsFolder {

// The file Qt keeps its settings in, in the program folder.
inline constexpr const char* kFileName = "QtProject.conf";

// Called once at start, before any Qt dialog is made. The file is made (or narrowed to) mode
// 0600 and keeps it: the folder history names the user's card and key-file folders.
void KeepIn(const QString& programFolder);

} // namespace QtSettingsFolder
