#pragma once

#include "app/messageboxhost.h"

#include <functional>

// The dialogs and message boxes open over the main window, one within another, and what the
// tray shows for them: the dialog menu (help and links) while the program is minimised or
// anything is open, the normal menu otherwise; the minimise item while minimised (it is the
// tray's way back), while nothing is open, or while the modal window the program waits on is
// left iconified (the item brings it back). The main window applies the choice to its menus.
// While the card is locked with windows open over it, every plain way into the program asks for
// the master key, and the tray's dialog menu offers its restore item for it.
class DialogCount {
public:
    // The ways a user goes to the program: a click on a window it holds covered, a click on the
    // main window, a second start of the program, the tray menu's restore item.
    enum class WayIn { CoveredWindowClick, MainWindowClick, SecondStart, TrayRestore };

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

    Tray TrayFor(bool minimised, bool modalIconified = false, bool locked = false) const
    {
        return {minimised || m_open > 0, minimised || m_open == 0 || modalIconified || locked};
    }
    // Whether the tray's restore item brings the program back ("Ripristina") rather than
    // minimising it: while minimised, while the modal window is left iconified, and while the
    // card is locked under an open window (the item then asks for the master key).
    bool ItemRestores(bool minimised, bool modalIconified, bool locked) const
    {
        return minimised || modalIconified || (locked && m_open > 0);
    }
    // Whether a way in asks for the master key: only while the card is locked and the key is not
    // asked for already. A click on the main window asks only while a modal window keeps it from
    // the main window's own commands ("Blocco scheda" among them).
    static bool AsksForKey(WayIn way, bool locked, bool asking, bool modalOpen)
    {
        if (!locked || asking)
            return false;
        return way != WayIn::MainWindowClick || modalOpen;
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
