/*
 * Registers the compiled-in resource bundle once, however many callers reach Init().
 */
#include "app/dataresources.h"

#include <QtGlobal>

static void InitNorvellaData()
{
    Q_INIT_RESOURCE(norvella_data);
}

void DataResources::Init()
{
    static const bool done = [] {
        InitNorvellaData();
        return true;
    }();
    (void)done;
}
