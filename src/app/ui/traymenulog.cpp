/*
 * Logs a tray menu's life while the input log is on. Watch notes each showing, and each hiding
 * together with the call stack that caused it. It also installs a filter object, owned by the
 * menu, that notes the keys, clicks and closing events the menu receives while it is visible.
 * Nothing is consumed, so the menu behaves as it would without the log.
 */
#include "app/ui/traymenulog.h"

#include "platform/x11inputlog.h"

#include <execinfo.h>

#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>

#include <cstdlib>

namespace {

// The calls that led here, a line each (for the log of the program's input).
QString CallStack()
{
    // Up to 48 frames are kept; deeper callers are cut off.
    void* frames[48];
    const int count = backtrace(frames, 48);
    // backtrace_symbols returns one malloc'd block, released with std::free; on failure it is null
    // and the loop adds nothing.
    char** names = backtrace_symbols(frames, count);
    QString text;
    // The loop starts at 1 to skip frame 0, which is CallStack itself.
    for (int i = 1; names && i < count; ++i)
        text += QStringLiteral("        ") + QString::fromLocal8Bit(names[i]) + QLatin1Char('\n');
    std::free(names);
    return text;
}

// Writes to the log of the program's input what a tray menu is handed while it is open: the
// keys (named, never their characters), clicks, closes and deactivations that may end it.
class MenuEventsLog : public QObject {
public:
    explicit MenuEventsLog(QMenu* menu) : QObject(menu), menu_(menu) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Events reaching a hidden menu are not logged.
        if (!menu_->isVisible())
            return false;
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Keys with text are logged only as "a character key", so typed characters never reach
            // the log. Escape and Return are named even though they carry text.
            const bool named = key->text().isEmpty() || key->key() == Qt::Key_Escape || key->key() == Qt::Key_Return;
            X11InputLog::Note(QStringLiteral("tray menu %1 takes a key %2: %3%4")
                                  .arg(menu_->objectName(),
                                       event->type() == QEvent::KeyPress ? QStringLiteral("press") : QStringLiteral("release"),
                                       named ? QKeySequence(key->key()).toString() : QStringLiteral("a character key"),
                                       key->spontaneous() ? QString() : QStringLiteral(" (from the program)")));
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            X11InputLog::Note(QStringLiteral("tray menu %1 takes a button %2 %3 at %4,%5")
                                  .arg(menu_->objectName())
                                  .arg(static_cast<int>(mouse->button()))
                                  .arg(event->type() == QEvent::MouseButtonPress ? QStringLiteral("press") : QStringLiteral("release"))
                                  .arg(mouse->globalPosition().x())
                                  .arg(mouse->globalPosition().y()));
            break;
        }
        case QEvent::Close:
        case QEvent::Hide:
        case QEvent::WindowDeactivate:
        case QEvent::FocusOut:
        case QEvent::Leave:
            // The event type is written as its number.
            X11InputLog::Note(QStringLiteral("tray menu %1 takes the event %2").arg(menu_->objectName()).arg(static_cast<int>(event->type())));
            break;
        default:
            break;
        }
        // Always false, so every event still reaches the menu.
        return false;
    }

private:
    QMenu* menu_;
};

} // namespace

void TrayMenuLog::Watch(QMenu* menu)
{
    // With the log off, nothing is connected and no filter is installed, so the menu pays no cost.
    if (!X11InputLog::On())
        return;
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] {
        X11InputLog::Note(QStringLiteral("tray menu %1 about to show").arg(menu->objectName()));
    });
    QObject::connect(menu, &QMenu::aboutToHide, menu, [menu] {
        X11InputLog::Note(QStringLiteral("tray menu %1 about to hide, from:\n%2").arg(menu->objectName(), CallStack()));
    });
    // The filter's parent is the menu, so it is deleted along with it.
    menu->installEventFilter(new MenuEventsLog(menu));
}
