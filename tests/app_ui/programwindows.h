#pragma once
// The real program as a child process on the X server of the test script: the card it is started
// with, and its windows as the window manager has them. Include it after every Qt header (the X
// headers define Bool, Status and None).

#include "app/configfile.h"
#include "app/languagetable.h"
#include "app/lockstate.h"
#include "app/mainsettings.h"
#include "app/settingssnapshot.h"
#include "app/tmodulo1.h"
#include "app/viewsettings.h"
#include "card/cardsession.h"
#include "support/widgetfakes.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

#include "support/x11desktop.h"
#include "support/x11user.h"
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// Writes the card the program in folder (ending in '/') is started with: the groups of a new card
// and `entries` entries in the first group, then `copies` copies of the first entry under
// identifiers of their own (a large card, made quickly), under key with the key rounds of the
// configuration the program reads (written first, as the program writes it at its first start,
// unless it is there); *rounds gets those rounds. shape, when given, changes the card before it is
// written.
inline void WriteProgramCard(const QString& folder, const QString& path, const QString& key, int entries, int* rounds,
                             int copies = 0, const std::function<void(CardModel&)>& shape = {})
{
    ConfigFile config(folder);
    config.EnsureIniFile();
    SettingsSnapshot settings;
    LockSettings lock;
    ViewSettings view;
    LoadSettings(config, settings, lock, view);
    *rounds = settings.KeyRounds;
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    TModulo1 m(folder);
    CardSession session(SessionComponents{m.Rin1, m.Rinpas, m.Lbrd}, m.SessionKeySecret());
    ASSERT_TRUE(session.MakeSessionKeys());
    LanguageTable language(folder);
    QStringList names;
    for (int row = 150; row <= 163; ++row)
        names << language.Row(row);
    session.New(GroupModel::NewCard(names));
    for (int i = 0; i < entries; ++i)
        AddEntry(session, QStringLiteral("Parola%1").arg(i));
    if (copies > 0 && entries > 0) {
        CardModel& card = session.Card();
        card.records.reserve(card.records.size() + copies);
        for (int i = 1; i <= copies; ++i) {
            EntryRecord r = card.records.at(0);
            r.SetField(EntryField::Identifier, QStringLiteral("Voce %1").arg(i));
            card.records.append(r);
        }
        card.groups.RebuildListIndex(card.records);
    }
    if (shape) {
        shape(session.Card());
        session.Card().groups.RebuildListIndex(session.Card().records);
    }
    session.SetKeyRounds(*rounds);
    const QByteArray bytes = key.toLatin1();
    ASSERT_TRUE(session.SaveAs(path, AsBytes(bytes), CardCipher::Rijndael).ok());
}

// The program's windows on the server as the window manager has them: the top-level windows
// Qt marks with the process's id (_NET_WM_PID), mapped and taken in (WM_STATE).
class ProgramWindows {
public:
    ProgramWindows(Display* x, qint64 pid) : x_(x), pid_(pid) {}

    // The program's window that the server sends the keyboard to now; 0 when it is none of them.
    Window Focused() const
    {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(x_, &focus, &revert);
        for (Window at = focus; at != 0 && at != PointerRoot;) {
            if (Pid(at) == pid_)
                return at;
            at = Parent(at);
        }
        return 0;
    }
    // The main window has the keyboard and no window of the program stands over it.
    bool MainTakesKeys() const
    {
        const Window focused = Focused();
        return focused != 0 && !IsTransient(focused) && Dialogs().isEmpty();
    }
    // A dialog of the program (a window transient for another, larger than the backdrop the
    // card dialogs come through) has the keyboard.
    bool DialogTakesKeys() const
    {
        const Window focused = Focused();
        return focused != 0 && Dialogs().contains(focused);
    }
    // The dialog that has the keyboard, looked at once (0 when none): a condition that asks for
    // a dialog with the keys and then looks at the focus again may see two different windows
    // while the window manager moves the focus.
    Window DialogWithKeys() const
    {
        const Window focused = Focused();
        return focused != 0 && Dialogs().contains(focused) ? focused : 0;
    }
    QList<Window> Dialogs() const
    {
        QList<Window> found;
        Collect(DefaultRootWindow(x_), found);
        QList<Window> dialogs;
        for (Window w : found) {
            XWindowAttributes a{};
            if (IsTransient(w) && XGetWindowAttributes(x_, w, &a) && a.width > 50 && a.height > 50)
                dialogs.append(w);
        }
        return dialogs;
    }

private:
    qint64 Pid(Window w) const
    {
        return X11FirstLong(x_, w, XInternAtom(x_, "_NET_WM_PID", False), XA_CARDINAL);
    }
    Window Parent(Window w) const { return X11ParentOf(x_, w); }
    bool IsTransient(Window w) const
    {
        Window owner = 0;
        return XGetTransientForHint(x_, w, &owner) && owner != 0;
    }
    bool Managed(Window w) const
    {
        XWindowAttributes a{};
        return X11WmState(x_, w) == NormalState && XGetWindowAttributes(x_, w, &a) && a.map_state == IsViewable;
    }
    void Collect(Window at, QList<Window>& found) const
    {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(x_, at, &root, &parent, &children, &count))
            return;
        for (unsigned int i = 0; i < count; ++i) {
            if (Pid(children[i]) == pid_) {
                if (Managed(children[i]))
                    found.append(children[i]);
            } else {
                Collect(children[i], found);
            }
        }
        if (children)
            XFree(children);
    }

    Display* x_;
    qint64 pid_;
};
