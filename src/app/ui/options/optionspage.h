#pragma once

#include "card/ui/carddialogparts.h" // Named

#include <QWidget>

class LanguageTable;
class QIcon;
struct OptionsServices;
struct OptionsSettings;

// One page of the options window: its captions, the settings it shows and what it gives back at OK.
class OptionsPage : public QWidget {
    Q_OBJECT
public:
    OptionsPage(OptionsServices& services, const char* name, QWidget* parent = nullptr);

    // Captions and hints from the language table, on each show of the window.
    virtual void ApplyCaptions(const LanguageTable& t) { (void)t; }
    // Shows the settings read when the window is shown.
    virtual void Load(const OptionsSettings& settings) { (void)settings; }
    // Puts what the page shows into the settings written at OK.
    virtual void Store(OptionsSettings& settings) const { (void)settings; }
    // The page became the current one.
    virtual void PageShown() {}

protected:
    OptionsServices& s_;
};

// A 16-pixel picture of the program's own set, for the page's buttons.
QIcon PageIcon(const char* name);
