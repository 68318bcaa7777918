#pragma once

#include <QString>

// The system clipboard as the program uses it (the clipboard proper, never the primary selection).
class ClipboardAccess {
public:
    virtual ~ClipboardAccess() = default;
    // Puts text on the clipboard; secret marks it for clipboard managers not to keep.
    virtual bool SetText(const QString& text, bool secret) = 0;
    // True when the clipboard offers plain text.
    virtual bool HoldsText() const = 0;
    virtual QString Text() const = 0;
    // Empties the clipboard whatever it holds.
    virtual void Clear() = 0;
};
