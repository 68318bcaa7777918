#pragma once

#include <QList>
#include <QString>

// A font as the configuration file stores it (name, colour, size, style words).
struct StoredFont {
    QString Name = QStringLiteral("MS Sans Serif");
    int Color = 4194368; // Windows colour 0x00BBGGRR as decimal
    int Size = 8;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
};

// What the main window applies to its visible parts from the configuration file (window size,
// the six view toggles, list colours and fonts); read by LoadSettings, written by
// SaveLayoutSettings. Colours keep the stored Windows form (0x00BBGGRR as signed decimal).
struct ViewSettings {
    int Width = 1010;
    int Height = 710;
    bool Rigadistato = true;      // status bar
    bool Pannellonorvella = true; // program panel
    bool Rigadiriepilogo = true;  // summary row
    bool Barrapulsanti = true;    // second tool bar
    bool Pannelloscheda = true;   // card panel
    bool Grigliapas = false;      // grid lines of the record grid
    int Listgroupcolor = 16777215;
    StoredFont Listgroupfont;
    int Listpasswcolor = 16777215;
    StoredFont Listpasswfont;
    int WorkBlockPanelsColor = -16777194;
    QList<int> GridColumnWidths;  // the record grid's columns the user sized (0: fitted to content)
};
