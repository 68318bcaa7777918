#include "common/ui/emptycaption.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace {

class EmptyCaptionGuard : public QObject {
public:
    EmptyCaptionGuard(QObject* owner, void (*clear)(QWindow*)) : QObject(owner), clear_(clear) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The show event comes once the window exists and before it is mapped, so the window
        // manager never reads another caption; a title set again is written before its event.
        if (event->type() != QEvent::Show && event->type() != QEvent::WindowTitleChange)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || !widget->isWindow() || !widget->windowTitle().isEmpty())
            return false;
        const Qt::WindowType type = widget->windowType();
        if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop)
            return false;
        if (QWindow* window = widget->windowHandle(); window && window->handle())
            clear_(window);
        return false;
    }

private:
    void (*clear_)(QWindow*);
};

} // namespace

void EmptyCaption::GuardEveryWindow(QObject* owner, void (*clear)(QWindow* window))
{
    qApp->installEventFilter(new EmptyCaptionGuard(owner, clear));
}
