#include "common/ui/inputhold.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

namespace {

// Refuses the input made inside the program while the wait runs. The window system's input does
// not come this far from the wait's own loop (which leaves it queued); what comes is acted on in
// a loop that runs within the wait (a window a timer opened meanwhile), and is left alone.
class InputPause : public QObject {
public:
    InputPause() { qApp->installEventFilter(this); }
    ~InputPause() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->spontaneous())
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::Wheel:
        case QEvent::Close:
            event->ignore();
            return true;
        default:
            return false;
        }
    }
};

} // namespace

void InputHold::WaitFor(const std::function<bool()>& finished, int pollMs, int timeoutMs)
{
    if (finished())
        return;
    InputPause pause;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(pollMs);
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (finished() || (timeoutMs >= 0 && clock.elapsed() >= timeoutMs))
            loop.quit();
    });
    poll.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}
