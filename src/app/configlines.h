/*
 * Ties each setting that the windows write by key to its fixed template line number and its key.
 * SetConfigLine turns a value into a "key = value" line and stores it through ConfigFile::SetLine.
 * That call pads ListConf to the template first but does not save, so a later ConfigFile::Save is
 * what writes the change to the file.
 */
#pragma once

#include "app/configfile.h"

// Settings with a template line of their own that the windows write by key: the line number and
// the key written there.
struct ConfigLine {
    // This is a zero-based index into ConfigFile::ListConf, the same numbering as the lines of the
    // file.
    int line;
    const char* key;
};

// Line at.line := at.key + " = " + value, without saving.
inline void SetConfigLine(ConfigFile& config, const ConfigLine& at, const QString& value)
{
    config.SetLine(at.line, QString::fromLatin1(at.key) + QStringLiteral(" = ") + value);
}

namespace ConfigLines {
inline constexpr ConfigLine WindowState{1, "NorvWindowState"};
inline constexpr ConfigLine OpenUmbrixAlgorithmActive{11, "NorvOpenUmbrixAlgorithmActive"};
inline constexpr ConfigLine ShellPopupMenu2{42, "NorvExstensionShellpopupmenu2"};
inline constexpr ConfigLine StatusBarVisible{118, "NorvStatusBarVisible"};
inline constexpr ConfigLine PanelProgramVisible{119, "NorvPanelProgramVisible"};
inline constexpr ConfigLine SummaryPanelVisible{120, "NorvSummaryPanelVisible"};
inline constexpr ConfigLine ToolBarVisible{121, "NorvToolBarVisible"};
inline constexpr ConfigLine GridPaswVisible{122, "NorvGridPaswVisible"};
inline constexpr ConfigLine OpenPartialMasterKey{147, "NorvOpenPartialMasterKey"};
inline constexpr ConfigLine AlfaExpirationDate{153, "NorvAlfaExpirationDate"};
inline constexpr ConfigLine FilePanelVisible{154, "NorvFilePanelVisible"};

// This array holds the eleven settings above, and a new ConfigLine appears in it only if it is
// added here as well.
inline constexpr ConfigLine All[] = {WindowState,      OpenUmbrixAlgorithmActive, ShellPopupMenu2, StatusBarVisible,
                                     PanelProgramVisible, SummaryPanelVisible,    ToolBarVisible,  GridPaswVisible,
                                     OpenPartialMasterKey, AlfaExpirationDate,     FilePanelVisible};
} // namespace ConfigLines
