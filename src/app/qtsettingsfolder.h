#pragma once

#include <QString>

// Qt keeps its own settings, among them its file dialogs' history of visited folders (card and
// key-file folders), in "QtProject.conf" under the user's configuration folder. They are put in
// the program folder instead, so that everything the program keeps lies there.
namespace QtSettingsFolder {

// Called once at start, before any Qt dialog is made.
void KeepIn(const QString& programFolder);

} // namespace QtSettingsFolder
