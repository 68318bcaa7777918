#include "app/ui/options/optionspage.h"

OptionsPage::OptionsPage(OptionsServices& services, const char* name, QWidget* parent) : QWidget(parent), s_(services)
{
    setObjectName(QString::fromLatin1(name));
}
