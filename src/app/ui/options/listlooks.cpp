/*
 * Turns page 9's stored colour and font into a widget's palette and font. Each call starts again
 * from the application's palette and font for that widget, so looks from an earlier call are not
 * carried over.
 */
#include "app/ui/options/listlooks.h"

#include "app/listappearance.h"
#include "app/viewsettings.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPalette>
#include <QWidget>

void ApplyListLooks(QWidget* list, int colour, const StoredFont& font)
{
    if (!list)
        return;
    const StoredFont defaults;
    QPalette palette = QApplication::palette(list);
    // The alpha byte is masked off, leaving a plain 0xRRGGBB value that ListAppearance::Rgb gets
    // as the fallback for the stored colour.
    const QRgb base = palette.color(QPalette::Base).rgb() & 0xffffffu;
    const QRgb text = palette.color(QPalette::Text).rgb() & 0xffffffu;
    palette.setColor(QPalette::Base, QColor::fromRgb(ListAppearance::Rgb(colour, base)));
    palette.setColor(QPalette::Text, QColor::fromRgb(ListAppearance::Rgb(font.Color, text)));
    list->setPalette(palette);
    // The viewport is the widget that paints a scroll area's items, so it gets the same palette
    // directly.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(list))
        area->viewport()->setPalette(palette);

    QFont f = QApplication::font(list);
    // Family and size change only when they differ from a default-constructed StoredFont and are
    // usable (a name that is not empty, a size above 0); the four style flags are always copied.
    if (font.Name != defaults.Name && !font.Name.isEmpty())
        f.setFamily(font.Name);
    if (font.Size != defaults.Size && font.Size > 0)
        f.setPointSize(font.Size);
    f.setBold(font.Bold);
    f.setItalic(font.Italic);
    f.setUnderline(font.Underline);
    f.setStrikeOut(font.StrikeOut);
    list->setFont(f);
}

void ApplyPanelColour(QWidget* panel, int colour)
{
    if (!panel)
        return;
    QPalette palette = QApplication::palette(panel);
    const QRgb light = palette.color(QPalette::Midlight).rgb() & 0xffffffu;
    palette.setColor(QPalette::Window, QColor::fromRgb(ListAppearance::Rgb(colour, light)));
    panel->setPalette(palette);
    // Without auto-fill a plain QWidget does not paint its Window colour, so the new colour would
    // not show.
    panel->setAutoFillBackground(true);
}
