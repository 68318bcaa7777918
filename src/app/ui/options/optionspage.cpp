/*
 * Gives each options page its object name and services, and loads the icons for the pages'
 * buttons.
 */
#include "app/ui/options/optionspage.h"

#include "app/imagelist.h"

#include <QIcon>

OptionsPage::OptionsPage(OptionsServices& services, const char* name, QWidget* parent) : QWidget(parent), s_(services)
{
    setObjectName(QString::fromLatin1(name));
}

QIcon PageIcon(const char* name)
{
    return QIcon(ImageList::Path(16, name));
}
