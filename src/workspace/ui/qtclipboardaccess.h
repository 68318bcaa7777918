#pragma once

#include "services/clipboardaccess.h"

class QMimeData;

// The desktop clipboard through QClipboard: only the clipboard proper, never the X11 primary
// selection; secret text carries the "x-kde-passwordManagerHint" = "secret" marker that tells
// clipboard managers not to keep it.
class QtClipboardAccess : public ClipboardAccess {
public:
    static constexpr const char* kHintFormat = "x-kde-passwordManagerHint";

    bool SetText(const QString& text, bool secret) override;
    bool HoldsText() const override;
    QString Text() const override;
    void Clear() override;

    // Mime data holding text, marked secret when asked (for the clipboard and for drags).
    static QMimeData* MakeMimeData(const QString& text, bool secret);
};
