#pragma once

#include "app/viewsettings.h"

#include <QString>

#include <utility>
#include <vector>

class IniReader;

// The colour and font lines of the group tree, the record grid and the work panels, as the
// options window puts them into the configuration (lines 47 to 63), and the colours in the
// stored Windows form (0x00BBGGRR as signed decimal; a negative value is a system colour).
namespace ListAppearance {

enum class Target { GroupTree = 0, RecordGrid = 1, WorkPanels = 2 };

using Lines = std::vector<std::pair<int, QString>>;

// The stored colour of a target (default white; the panels' default is the system's light 3-D colour).
int StoredColour(const IniReader& ini, Target target);
// The stored font of the tree or the grid (the panels have none).
StoredFont StoredFontOf(const IniReader& ini, Target target);

Lines ColourLines(Target target, int colour);
// Name, colour, size and the four style lines; none for the panels.
Lines FontLines(Target target, const StoredFont& font);
// `SbRipClick`: the colour (when colours) and the four style lines (when fonts); the panels'
// colour whatever colours says.
Lines DefaultLines(Target target, bool colours, bool fonts);

// Colour conversions; a system colour (negative) gives fallback.
unsigned Rgb(int stored, unsigned fallback);
int Stored(unsigned rgb);

} // namespace ListAppearance
