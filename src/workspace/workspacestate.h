#pragma once

#include "workspace/gridrows.h"
#include "workspace/passwordactions.h"

#include <QString>

// The workspace's part of the main window's hidden state: drag and selection labels, the
// editor routing and what the grid shows.
struct WorkspaceState {
    int Lab_start = -1;   // the group last clicked in the tree or chosen in the editor's picker
    int Lab_End = -1;     // the node under the pointer during the last drag
    QString Lab_grp;      // that node's text
    int Lab_img = -1;     // image of the group last clicked
    int Label5 = -1;      // the node last shown by FillGroupGrid
    EditorRoute editorRoute = EditorRoute::None; // what the entry editor was opened for (Lab_Inser)
    int Lab_record = 0;   // record count when the insert began
    int Lab_rig = 0;      // the first selected grid row
    GridView view = GridView::Group; // Lab_tutti / lab_numrec
    bool lab_pulscad = false;
    bool Lab_del = false; // the delete-group confirmation is on screen
    bool decoded = false; // clear passwords shown in the grid (Nascondi enabled)
    int selectedRecord = -1; // the record selected in the record list (Lv_pas1)

    // Settings the grid shows.
    bool Lab_led = true;  // expiry indicator column
    int Lab_lvpascolor = 0xFFFFFF; // even-row colour, Windows 0x00BBGGRR
};
