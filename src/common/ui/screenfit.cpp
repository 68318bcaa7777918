#include "common/ui/screenfit.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

namespace {

// The screen's free area less the window manager's frame, and that frame.
bool FreeArea(QWidget* window, QRect& free, QSize& frame)
{
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return false;
    frame = (window->frameGeometry().size() - window->size()).expandedTo(ScreenFit::kFrameAllowance);
    free = screen->availableGeometry();
    return true;
}

} // namespace

QSize ScreenFit::Within(QWidget* window, const QSize& wanted)
{
    QRect free;
    QSize frame;
    if (!FreeArea(window, free, frame))
        return wanted;
    const QSize room = (free.size() - frame).expandedTo(QSize(1, 1));
    // Never below the window's own least size: Qt would not make it smaller anyway.
    return wanted.boundedTo(room).expandedTo(window->minimumSize());
}

QScrollArea* ScreenFit::Wrap(QWidget* window)
{
    auto* outer = new QVBoxLayout(window);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* body = new QScrollArea(window);
    body->setObjectName(QStringLiteral("Body"));
    body->setFrameShape(QFrame::NoFrame);
    body->setWidgetResizable(true);
    auto* page = new QWidget(body);
    page->setObjectName(QStringLiteral("BodyPage"));
    body->setWidget(page);
    outer->addWidget(body);
    QObject::connect(qApp, &QApplication::focusChanged, body, [body](QWidget*, QWidget* now) {
        if (now && body->widget()->isAncestorOf(now))
            body->ensureWidgetVisible(now);
    });
    return body;
}

QSize ScreenFit::Fitted(const QScrollArea* body, const QSize& preferred, const QSize& available)
{
    const int scrollBar = body->verticalScrollBar()->sizeHint().width();
    const QSize wanted = body->widget()->minimumSizeHint().expandedTo(preferred);
    QSize fitted = wanted.boundedTo(available);
    if (wanted.height() > available.height())
        fitted.setWidth(std::min(wanted.width() + scrollBar, available.width()));
    if (wanted.width() > available.width())
        fitted.setHeight(std::min(wanted.height() + scrollBar, available.height()));
    return fitted;
}

void ScreenFit::Fit(QWidget* window, QScrollArea* body, const QSize& preferred, int minimumHeight)
{
    QRect free;
    QSize frame;
    if (!FreeArea(window, free, frame))
        return;
    window->ensurePolished();
    body->widget()->layout()->activate();
    const QSize fitted = Fitted(body, preferred, free.size() - frame);
    window->setMinimumSize(std::min(body->widget()->minimumSizeHint().width(), fitted.width()),
                           std::min(minimumHeight, fitted.height()));
    window->resize(fitted);
    window->move(free.center() - QPoint((fitted.width() + frame.width()) / 2, (fitted.height() + frame.height()) / 2));
}

QMargins ScreenFit::Frame(const QWidget* window)
{
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    if (window->windowFlags().testFlag(Qt::FramelessWindowHint))
        return {};
    if (window->testAttribute(Qt::WA_WState_Created) && frame != client)
        return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                frame.bottom() - client.bottom()};
    const int side = kFrameAllowance.width() / 2;
    return {side, kFrameAllowance.height() - side, side, side};
}

namespace {

// The free area of the screen the window is on (the primary screen's when it has none).
bool FreeAreaOf(const QWidget* window, QRect& free)
{
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return false;
    free = screen->availableGeometry();
    return free.isValid();
}

// Puts the client area where its frame fits on free, keeping its size (no larger than free).
void PlaceClient(QWidget* window, QPoint clientTopLeft, const QRect& free, const QMargins& frame)
{
    QRect outer = QRect(clientTopLeft, window->size()).marginsAdded(frame);
    outer.moveRight(std::min(outer.right(), free.right()));
    outer.moveBottom(std::min(outer.bottom(), free.bottom()));
    outer.moveLeft(std::max(outer.left(), free.left()));
    outer.moveTop(std::max(outer.top(), free.top()));
    // The client area itself: a position given with the frame is read as the frame's only once
    // the frame is known, which is too late for the first show.
    window->setGeometry(QRect(outer.topLeft() + QPoint(frame.left(), frame.top()), window->size()));
}

// Bounds the window's size by free less the frame (never below its minimum size).
void BoundSize(QWidget* window, const QRect& free, const QMargins& frame)
{
    const QSize room(free.width() - frame.left() - frame.right(), free.height() - frame.top() - frame.bottom());
    const QSize size = window->size().boundedTo(room).expandedTo(window->minimumSize());
    if (size != window->size())
        window->resize(size);
}

// Keeps every top-level window on the screen as it is shown, before it is mapped.
class OnScreenGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && !event->spontaneous() && watched->isWidgetType()) {
            auto* window = static_cast<QWidget*>(watched);
            const Qt::WindowType type = window->windowType();
            if (window->isWindow() && type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen
                && type != Qt::Desktop && !window->testAttribute(Qt::WA_DontShowOnScreen))
                ScreenFit::KeepOnScreen(window);
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void ScreenFit::KeepOnScreen(QWidget* window)
{
    QRect free;
    if (!FreeAreaOf(window, free))
        return;
    const QMargins frame = Frame(window);
    BoundSize(window, free, frame);
    if (window->testAttribute(Qt::WA_Moved)) {
        PlaceClient(window, window->geometry().topLeft(), free, frame);
    } else if (const QWidget* parent = window->parentWidget()) {
        // A window of another one opens over the middle of it (as Qt puts a dialog, only later
        // and without room for the title bar).
        const QWidget* owner = parent->window();
        const QPoint middle = owner->isVisible() ? owner->frameGeometry().center() : free.center();
        const QSize outer = window->size().grownBy(frame);
        PlaceClient(window, middle - QPoint(outer.width() / 2, outer.height() / 2) + QPoint(frame.left(), frame.top()),
                    free, frame);
    }
}

void ScreenFit::Centre(QWidget* window)
{
    QRect free;
    if (!FreeAreaOf(window, free))
        return;
    const QMargins frame = Frame(window);
    BoundSize(window, free, frame);
    const QSize outer = window->size().grownBy(frame);
    const QPoint frameTopLeft = free.center() - QPoint(outer.width() / 2, outer.height() / 2);
    PlaceClient(window, frameTopLeft + QPoint(frame.left(), frame.top()), free, frame);
}

void ScreenFit::GuardEveryWindow(QObject* owner)
{
    qApp->installEventFilter(new OnScreenGuard(owner));
}

void ScreenFit::Grow(QWidget* window, QScrollArea* body)
{
    QRect free;
    QSize frame;
    if (!FreeArea(window, free, frame) || !body->widget())
        return;
    const QSize page = body->widget()->sizeHint().expandedTo(body->widget()->minimumSizeHint());
    const QSize lacking = (page - body->viewport()->size()).expandedTo(QSize(0, 0));
    if (lacking.width() == 0 && lacking.height() == 0)
        return;
    const QSize room = free.size() - frame;
    QSize grown = (window->size() + lacking).boundedTo(room);
    // A page still cut in one direction keeps a scroll bar there: room for it in the other.
    const int scrollBar = body->verticalScrollBar()->sizeHint().width();
    if (window->height() + lacking.height() > room.height())
        grown.setWidth(std::min(grown.width() + scrollBar, room.width()));
    if (window->width() + lacking.width() > room.width())
        grown.setHeight(std::min(grown.height() + scrollBar, room.height()));
    if (grown == window->size())
        return;
    window->resize(grown);
    QRect placed(window->pos(), grown + frame);
    placed.moveRight(std::min(placed.right(), free.right()));
    placed.moveBottom(std::min(placed.bottom(), free.bottom()));
    placed.moveLeft(std::max(placed.left(), free.left()));
    placed.moveTop(std::max(placed.top(), free.top()));
    window->move(placed.topLeft());
}
