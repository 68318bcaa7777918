// The network module: Qt Network and the TLS stack behind it are loaded only when the program
// first fetches from its server (after the main window is up), not at every start.
#include "app/ui/qtwebfetcher.h"

extern "C" __attribute__((visibility("default"))) WebFetcher* NorvellaCreateWebFetcher()
{
    return new QtWebFetcher();
}
