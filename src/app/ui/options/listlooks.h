#pragma once

struct StoredFont;
class QWidget;

// Gives a list on screen the stored colour and font of the options window's page 9: the colour
// as its background, the font's colour as its text. A system colour (negative), the Windows
// default family "MS Sans Serif" and the default size 8 keep the desktop's own.
void ApplyListLooks(QWidget* list, int colour, const StoredFont& font);
// Gives the work panels (the work area around and under the tree and the grid) the stored colour
// of page 9 as their background; a system colour (negative) is the desktop's light 3-D colour.
void ApplyPanelColour(QWidget* panel, int colour);
