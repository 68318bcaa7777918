#include "common/ui/keysahead.h"

#include <QApplication>
#include <QKeyEvent>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <memory>
#include <utility>

namespace {

constexpr int kMostWaitMs = 1000;

// Takes the key events on their way to the program's windows while it lives.
class Taker : public QObject {
public:
    Taker() { qApp->installEventFilter(this); }
    ~Taker() override { qApp->removeEventFilter(this); }
    QList<std::shared_ptr<QKeyEvent>> keys;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
            return false;
        // Each event once (a key event visits its window first, then the widgets in it).
        if (watched->isWindowType() && type != QEvent::ShortcutOverride && event->spontaneous()) {
            const auto* key = static_cast<const QKeyEvent*>(event);
            keys.append(std::make_shared<QKeyEvent>(type, key->key(), key->modifiers(), key->nativeScanCode(),
                                                    key->nativeVirtualKey(), key->nativeModifiers(), key->text(),
                                                    key->isAutoRepeat(), static_cast<quint16>(key->count())));
            keys.constLast()->setTimestamp(key->timestamp());
        }
        event->accept();
        return true;
    }
};

class Guard : public QObject {
public:
    explicit Guard(QObject* owner) : QObject(owner)
    {
        connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this] { KeyboardMoved(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type != QEvent::Show && type != QEvent::Hide) || !watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        if (!w->isWindow() || !w->isModal() || qobject_cast<QMessageBox*>(w) || w->windowType() == Qt::Popup
            || w->windowType() == Qt::ToolTip)
            return false;
        // A window never on the screen (the backdrop a card dialog comes through) takes the keys
        // for the dialog it brings; when it goes, what was taken and not given goes with it.
        const bool offScreen = w->testAttribute(Qt::WA_DontShowOnScreen);
        if (type == QEvent::Hide) {
            if (offScreen)
                pending_.clear();
            return false;
        }
        // Only while the keyboard is on another window of the program: the keys typed there since
        // the command are on their way now, to a window the new one will block.
        QWindow* from = QGuiApplication::focusWindow();
        if (!from || from == w->windowHandle() || QApplication::activePopupWidget())
            return false;
        {
            // The window is not modal on the screen yet: what is on its way still reaches the
            // window in front, where it is taken.
            Taker taker;
            QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
            pending_ += taker.keys;
        }

        if (!offScreen) {
            // Given once the window has the keyboard, or after a second.
            awaited_ = w;
            QTimer::singleShot(kMostWaitMs, this, [this, window = QPointer<QWidget>(w)] {
                if (window && window == awaited_)
                    Deliver();
            });
        }
        return false;
    }

private:
    void KeyboardMoved()
    {
        if (awaited_ && QGuiApplication::focusWindow() && QGuiApplication::focusWindow() == awaited_->windowHandle())
            Deliver();
    }
    // What was typed ahead goes into the awaited window, in order, before anything typed after
    // it has the keyboard.
    void Deliver()
    {
        const QPointer<QWidget> window = std::exchange(awaited_, nullptr);
        const QList<std::shared_ptr<QKeyEvent>> taken = std::exchange(pending_, {});
        for (const std::shared_ptr<QKeyEvent>& key : taken) {
            if (!window || !window->isVisible() || QApplication::activeModalWidget() != window)
                return;
            QWidget* to = window->focusWidget() ? window->focusWidget() : window.data();
            QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->nativeScanCode(), key->nativeVirtualKey(),
                           key->nativeModifiers(), key->text(), key->isAutoRepeat(), static_cast<quint16>(key->count()));
            copy.setTimestamp(key->timestamp());
            QCoreApplication::sendEvent(to, &copy);
        }
    }

    QPointer<QWidget> awaited_;                  // the window the keys taken are for
    QList<std::shared_ptr<QKeyEvent>> pending_; // taken, not given yet
};

} // namespace

void KeysAhead::GuardEveryWindow(QObject* owner)
{
    qApp->installEventFilter(new Guard(owner));
}
