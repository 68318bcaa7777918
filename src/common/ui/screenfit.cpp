#include "common/ui/screenfit.h"

#include <QApplication>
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
