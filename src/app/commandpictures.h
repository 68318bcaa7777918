#pragma once

#include "app/actionid.h"

#include <QList>
#include <QStringList>

// The pictures of the main window's commands (menus, tool bars, tray menu), of the option
// buttons and of the expiry buttons: names of the program's icon set (data/icons). Every
// command has a picture of its own.
class CommandPictures {
public:
    struct Picture {
        ActionId command;
        const char* icon;
    };
    static const QList<Picture>& Commands();
    // The icon of a command, empty for one without a picture.
    static QString IconOf(ActionId command);
    // The ten option buttons of the program panel, in their order.
    static QStringList OptionButtons();
    // The four expiry buttons: active, expiring, expired, neutral (the pictures of the
    // matching commands).
    static QStringList ExpiryButtons();
    // The program's own picture (window, tray, splash) at 16, 24 or 32 pixels.
    static QString ProgramPicture(int size);
};
