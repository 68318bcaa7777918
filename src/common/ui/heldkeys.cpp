#include "common/ui/heldkeys.h"

#include "app/typedahead.h"
#include "common/ui/modifierkeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QWindow>

namespace {

// A key as the keyboard knows it: its scan code where the platform gives one (the X key code,
// which the keyboard state names too), else Qt's key code (events made inside the program).
quint32 KeyOf(const QKeyEvent* key)
{
    return key->nativeScanCode() ? key->nativeScanCode() : static_cast<quint32>(key->key()) | 0x80000000u;
}

// An event filter of the application: it sees a key event at each receiver on its way (the
// window, the focus widget, its parents), so what it notes of an event is the same each time.
class Guard : public QObject {
public:
    Guard(QObject* owner, HeldKeys::KeysDown keysDown, HeldKeys::RepeatsInPairs repeatsInPairs,
          HeldKeys::ServerTime serverTime)
        : QObject(owner), keysDown_(std::move(keysDown)), repeatsInPairs_(std::move(repeatsInPairs)),
          serverTime_(std::move(serverTime))
    {
        connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this] {
            KeyboardMoved();
            BoxInFront();
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::Show && serverTime_ && IsBox(watched) && static_cast<QWidget*>(watched)->isWindow())
            BoxShown(static_cast<QWidget*>(watched));
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
            return QObject::eventFilter(watched, event);
        const auto* key = static_cast<const QKeyEvent*>(event);
        if (IsModifierKey(key->key()))
            return false;
        const quint32 code = KeyOf(key);
        const bool release = type == QEvent::KeyRelease;
        QWidget* to = watched->isWidgetType() ? static_cast<QWidget*>(watched)->window() : nullptr;
        if (typedAhead_.BoxInFront() && to && to == box_) {
            // A box takes only the keys pressed once it was up before the user.
            // (The keyboard is asked only about a key pressed ahead.)
            const bool drop = !release ? typedAhead_.DropPress(code, static_cast<quint32>(key->timestamp()))
                                       : typedAhead_.Ahead(code)
                                             && typedAhead_.DropRelease(code, key->isAutoRepeat()
                                                                                  || (keysDown_ && keysDown_().contains(code)));
            if (drop)
                return Drop(event);
        }
        if (unsure_.remove(code) && !release && !key->isAutoRepeat()) {
            // Down when the keyboard was asked, but its first event since the move is a press,
            // where a key held from before would first come up: pressed after the move.
            held_.remove(code);
        }
        if (held_.contains(code)) {
            // Down since before the keyboard came here: the key does nothing until it comes up.
            // Qt tells the release between two repeats from the key let up only when it has read
            // the next press already, so a release that looks real is checked on the keyboard.
            if (release && !key->isAutoRepeat() && !(keysDown_ && keysDown_().contains(code))) {
                held_.remove(code);
                pressed_.remove(code);
            }
            return Drop(event);
        }
        if (key->isAutoRepeat()) {
            // A repeat of a press made here goes on as ever; of one that went elsewhere, nowhere.
            return pressed_.contains(code) ? false : Drop(event);
        }
        if (type == QEvent::KeyPress)
            pressed_.insert(code);
        else if (release)
            pressed_.remove(code);
        return false;
    }

private:
    static bool Drop(QEvent* event)
    {
        // Accepted: no shortcut runs for it and no parent gets it.
        event->accept();
        return true;
    }
    void KeyboardMoved()
    {
        unsure_.clear();
        if (!keysDown_) {
            held_ += pressed_;
            return;
        }
        // What the keyboard says is down now; a key released while another program had the
        // keyboard is down no more.
        const QSet<quint32> down = keysDown_();
        pressed_ &= down;
        held_ = down;
        // Pressed here before the move: held for sure. The others may have gone down since.
        if (repeatsInPairs_ && repeatsInPairs_())
            unsure_ = down - pressed_;
    }

    // ---- keys typed ahead of a box (only where the window system's time can be asked)
    static bool IsBox(const QObject* o) { return o->isWidgetType() && qobject_cast<const QMessageBox*>(o); }
    // A box comes on the screen now: the keys pressed from now on are for it.
    void BoxShown(QWidget* box)
    {
        box_ = box;
        typedAhead_.NoBox();
        typedAhead_.BoxUp(serverTime_());
    }
    // The keyboard moved: to the box shown last, or elsewhere.
    void BoxInFront()
    {
        QWidget* active = QApplication::activeWindow();
        if (!serverTime_ || !active || active != box_) {
            box_ = active && serverTime_ && IsBox(active) ? active : nullptr;
            typedAhead_.NoBox();
            if (box_)
                typedAhead_.BoxUp(serverTime_());
        }
    }

    HeldKeys::KeysDown keysDown_;
    HeldKeys::RepeatsInPairs repeatsInPairs_;
    HeldKeys::ServerTime serverTime_;
    TypedAhead typedAhead_;
    QPointer<QWidget> box_;   // the box with the keyboard
    QSet<quint32> pressed_;   // pressed where the keyboard was, not yet released
    QSet<quint32> held_;      // down when the keyboard moved, not yet released
    QSet<quint32> unsure_;    // of those, the ones with no event since the move, which may have gone down after it
};

} // namespace

void HeldKeys::GuardEveryWindow(QObject* owner, KeysDown keysDown, RepeatsInPairs repeatsInPairs, ServerTime serverTime)
{
    qApp->installEventFilter(new Guard(owner, std::move(keysDown), std::move(repeatsInPairs), std::move(serverTime)));
}
