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
    Cover(HeldWindows::Open(main));
}

void WindowCovers::Cover(const QList<QWidget*>& windows)
{
    // Each window's own state is taken before any is disabled: a window disabled takes the
    // keyboard widget and the enabled state of the windows opened over it along.
    const std::size_t first = m_covered.size();
    for (QWidget* window : windows) {
        if (!window || IsCovered(window))
            continue;
        Covered c;
        c.window = window;
        c.focus = window->focusWidget();
        c.disabledByItself = window->testAttribute(Qt::WA_ForceDisabled);
        m_covered.push_back(c);
    }
    for (std::size_t i = first; i < m_covered.size(); ++i) {
        Covered& c = m_covered[i];
        // Disabled, the window takes no keys and no clicks; the sheet keeps its fields from view.
        c.window->setEnabled(false);
        c.sheet = new CoverSheet(c.window);
    }
}

void WindowCovers::Uncover()
{
    const std::vector<Covered> covered = std::exchange(m_covered, {});
    for (const Covered& c : covered) {
        delete c.sheet.data();
        if (!c.window || c.disabledByItself)
            continue;
        const QWidget* parent = c.window->parentWidget();
        if (!parent || parent->isEnabled())
            c.window->setEnabled(true);
        else
            // Its parent, still disabled, gives it back when it is enabled itself.
            c.window->setAttribute(Qt::WA_ForceDisabled, false);
    }
    // Once every window takes input again, each has its keyboard widget back.
    for (const Covered& c : covered) {
        if (c.window && c.focus && c.focus->window() == c.window)
            c.focus->setFocus(Qt::OtherFocusReason);
    }
}
