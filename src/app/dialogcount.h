#pragma once

#include "app/messageboxhost.h"

#include <functional>

// The dialogs and message boxes open over the main window, one within another, and what the
// tray shows for them: the dialog menu (help and links) while the program is minimised or
// anything is open, the normal menu otherwise; the minimise item while minimised (it is the
// tray's way back), while nothing is open, or while the modal window the program waits on is
// left iconified (the item brings it back). The main window applies the choice to its menus.
class DialogCount {
public:
    // The tray's menu and its minimise item as the program stands.
    struct Tray {
        bool dialogMenu = false;
        bool minimiseItem = true;
        bool operator==(const Tray&) const = default;
    };

    void Opened() { ++m_open; }
    // More closes than openings leave the count at none.
    void Closed()
    {
        if (m_open > 0)
            --m_open;
    }
    int Count() const { return m_open; }

    Tray TrayFor(bool minimised, bool modalIconified = false) const
    {
        return {minimised || m_open > 0, minimised || m_open == 0 || modalIconified};
    }
    // The menu of a window restored: the dialog menu while its dialogs are still open.
    bool DialogMenuAfterRestore(bool dialogMenu) const { return dialogMenu || m_open > 0; }

private:
    int m_open = 0;
};

// The message boxes of the program, shown by the host given, each counted as open from its
// showing to its answer, whichever way the call leaves.
class CountedMessageBoxes final : public MessageBoxHost {
public:
    // Told when a box comes up and when it is answered; either may be empty.
    struct Counter {
        std::function<void()> opened;
        std::function<void()> closed;
    };

    explicit CountedMessageBoxes(MessageBoxHost& shown) : m_shown(shown) {}
    void SetCounter(Counter counter) { m_counter = std::move(counter); }

    Answer Show(Type type, const QString& text, Buttons buttons) override;
    Answer ShowCaptioned(Type type, const QString& caption, const QString& text, Buttons buttons) override;

private:
    class Open;

    MessageBoxHost& m_shown;
    Counter m_counter;
};
