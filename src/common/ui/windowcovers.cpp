#include "common/ui/windowcovers.h"

#include "common/ui/heldwindows.h"

#include <QEvent>

#include <algorithm>
#include <utility>

namespace {

// An opaque sheet of the window's own background over its whole client area, kept at its size.
class CoverSheet : public QWidget {
public:
    explicit CoverSheet(QWidget* window) : QWidget(window)
    {
        setObjectName(QStringLiteral("WindowCover"));
        setAutoFillBackground(true);
        setGeometry(window->rect());
        window->installEventFilter(this);
        show();
        raise();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        // A widget the window shows later does not come over the sheet.
        if (watched == parentWidget() && event->type() == QEvent::ChildAdded)
            raise();
        return QWidget::eventFilter(watched, event);
    }
};

} // namespace

WindowCovers::~WindowCovers()
{
    Uncover();
}

bool WindowCovers::IsCovered(const QWidget* window) const
{
    return window && std::any_of(m_covered.begin(), m_covered.end(), [window](const Covered& c) { return c.window == window; });
}

void WindowCovers::CoverHeld(const QWidget* main)
{
    for (QWidget* window : HeldWindows::Open(main)) {
        if (IsCovered(window))
            continue;
        Covered c;
        c.window = window;
        c.focus = window->focusWidget();
        c.disabled = window->isEnabled();
        // Disabled, the window takes no keys and no clicks; the sheet keeps its fields from view.
        window->setEnabled(false);
        c.sheet = new CoverSheet(window);
        m_covered.push_back(c);
    }
}

void WindowCovers::Uncover()
{
    for (Covered& c : std::exchange(m_covered, {})) {
        delete c.sheet.data();
        if (!c.window)
            continue;
        if (c.disabled)
            c.window->setEnabled(true);
        if (c.focus && c.focus->window() == c.window)
            c.focus->setFocus(Qt::OtherFocusReason);
    }
}
