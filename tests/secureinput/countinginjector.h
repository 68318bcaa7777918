#pragma once

#include "platform/x11keyinjector.h"

// The display's own injector, counting the decoys it sends on their way to the server.
class CountingInjector : public X11KeyInjector {
public:
    using X11KeyInjector::X11KeyInjector;
    QString TypeDecoys(const QString& text) override
    {
        const QString tapped = X11KeyInjector::TypeDecoys(text);
        typed += static_cast<int>(tapped.size());
        return tapped;
    }
    int typed = 0;
};
