/*
 * Turns a key description into key events played through the injector, and finds and activates
 * top-level windows by their titles. SendKeys checks that the injector can work here, has
 * SendKeysParser compile the text, and hands the actions to Play. Play tracks the keys it pressed
 * itself and releases them before each message box and at the end. FindWindowByTitle does the
 * search that ActivateWindowByTitle relies on.
 */
#include "autotype/sndkey32.h"

#include "autotype/autotypenotifier.h"
#include "autotype/sendkeysparser.h"
#include "services/keyinjector.h"
#include "services/windowsystem.h"

#include <QSet>

SndKey32::SndKey32(KeyInjector& keys, WindowSystem& windows, AutoTypeNotifier& notifier)
    : keys_(keys), windows_(windows), notifier_(notifier)
{
}

bool SndKey32::SendKeys(const QString& text, bool wait)
{
    // An empty text returns false before the injector is asked, so no box appears.
    if (text.isEmpty())
        return false;
    const QString problem = keys_.Problem();
    if (!problem.isEmpty()) {
        notifier_.ShowMessage(SendKeysParser::CaptionText(), problem);
        return false;
    }
    QList<KeyAction> actions;
    // The actions are played even when Parse returns false, since they then end with the message
    // and the releases. That false is what SendKeys returns.
    const bool complete = SendKeysParser::Parse(text, &actions);
    Play(actions, wait);
    return complete;
}

void SndKey32::Play(const QList<KeyAction>& actions, bool wait)
{
    QList<std::uint32_t> held; // pressed by this call, in pressing order
    const auto settle = [&] {
        if (wait) {
            keys_.Sync();
            notifier_.ProcessEvents();
        }
    };
    const auto releaseHeld = [&] {
        while (!held.isEmpty()) {
            keys_.KeyUp(held.takeFirst());
            settle();
        }
    };

    keys_.BeginTyping();
    QList<std::uint32_t> typed;
    for (const KeyAction& a : actions) {
        if (a.kind == KeyAction::Kind::Type)
            typed.append(a.keysym);
    }
    // The injector receives every keysym to be typed before the first key event is sent.
    keys_.PlanTyping(typed);
    for (const KeyAction& a : actions) {
        switch (a.kind) {
        case KeyAction::Kind::Press:
            // A key is tracked only when KeyDown succeeded, and only once. Pressing Shift twice
            // leaves one entry, so one KeyUp releases it.
            if (keys_.KeyDown(a.keysym) && !held.contains(a.keysym))
                held.append(a.keysym);
            settle();
            break;
        case KeyAction::Kind::Release:
            // Releasing a key this call did not press does nothing, so a key the user holds is
            // left alone.
            if (held.removeOne(a.keysym)) {
                keys_.KeyUp(a.keysym);
                settle();
            }
            break;
        case KeyAction::Kind::Type:
            if (keys_.TypeKeysym(a.keysym)) {
                settle();
            } else {
                // Held keys go up before the box, so none stays down while it is shown.
                releaseHeld();
                notifier_.ShowMessage(SendKeysParser::CaptionText(), SendKeysParser::InvalidCharacterText());
            }
            break;
        case KeyAction::Kind::ToggleNumLock:
            keys_.SetNumLock(!keys_.NumLock());
            settle();
            break;
        case KeyAction::Kind::Message:
            releaseHeld();
            notifier_.ShowMessage(SendKeysParser::CaptionText(), a.text);
            break;
        }
    }
    releaseHeld();
    // The final Sync runs even without wait.
    keys_.Sync();
    keys_.EndTyping();
}

std::uint64_t SndKey32::FindWindowByTitle(const QString& title)
{
    if (title.isEmpty() || !windows_.Problem().isEmpty())
        return 0;
    const QList<WindowSystem::Window> list = windows_.TopLevelWindows();
    for (const WindowSystem::Window& w : list) {
        // Exact, case-sensitive matches are tried across the whole list first. For "Note" with
        // windows "Notes" and then "Note", the second wins; only without an exact match does the
        // first case-insensitive prefix match count.
        if (w.title == title)
            return w.id;
    }
    for (const WindowSystem::Window& w : list) {
        if (w.title.startsWith(title, Qt::CaseInsensitive))
            return w.id;
    }
    return 0;
}

bool SndKey32::ActivateWindowByTitle(const QString& title, std::uint64_t* window)
{
    // *window is zeroed first, so every false return leaves 0 there.
    if (window)
        *window = 0;
    const std::uint64_t id = FindWindowByTitle(title);
    if (id == 0 || !windows_.Activate(id))
        return false;
    if (window)
        *window = id;
    return true;
}
