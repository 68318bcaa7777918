/*
 * Stands in for the platform clipboard: the program's SetText and Clear are counted, while
 * OtherCopies changes the text as another program would, without counting and without the secret
 * mark.
 */
#pragma once

#include "services/clipboardaccess.h"

#include <QString>

// A clipboard in memory that counts what was done to it.
class MemoryClipboard : public ClipboardAccess {
public:
    bool SetText(const QString& value, bool isSecret) override
    {
        text = value;
        hasText = true;
        secret = isSecret;
        ++sets;
        return true;
    }
    bool HoldsText() const override { return hasText; }
    // Answers a null string while nothing is held, whatever `text` may still contain.
    QString Text() const override { return hasText ? text : QString(); }
    void Clear() override
    {
        text.clear();
        hasText = false;
        ++clears;
    }
    // Another program copies something.
    void OtherCopies(const QString& value)
    {
        text = value;
        hasText = true;
        secret = false;
    }
    QString text;
    bool hasText = false;
    bool secret = false;
    int sets = 0;
    int clears = 0;
};
