#include "common/ui/heldescape.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace {

// Watches the application's events for one window: a key event reaches the focus widget, and
// from there its parents, before the window itself.
class RepeatFilter : public QObject {
public:
    explicit RepeatFilter(QWidget* window) : QObject(window), window_(window) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!HeldEscape::IsRepeat(event) || !watched->isWidgetType())
            return false;
        if (static_cast<QWidget*>(watched)->window() != window_)
            return false;
        event->accept();
        return true;
    }

private:
    QPointer<QWidget> window_;
};

} // namespace

bool HeldEscape::IsRepeat(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    return key->key() == Qt::Key_Escape && key->isAutoRepeat();
}

void HeldEscape::IgnoreRepeatsIn(QWidget* window)
{
    new RepeatFilter(window);
}
