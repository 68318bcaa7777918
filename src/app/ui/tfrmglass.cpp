#include "app/ui/tfrmglass.h"

#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>

TFrmGlass::TFrmGlass(Hooks hooks, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Tool), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("FrmGlass"));
    // Its modal loop only carries the routed dialog: it never appears on the screen (a
    // "transparent" window is a black square wherever no compositor draws it see-through).
    setAttribute(Qt::WA_DontShowOnScreen);
    setFixedSize(6, 6);
}

void TFrmGlass::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - QPoint(width() / 2, height() / 2));
    if (m_hooks.gray)
        m_hooks.gray();
    // The routed dialog runs its own modal loop once this one has started.
    QMetaObject::invokeMethod(this, &TFrmGlass::Route, Qt::QueuedConnection);
}

void TFrmGlass::hideEvent(QHideEvent* event)
{
    // The routed dialogs take the grey away when they hide; a backdrop that showed nothing
    // must not leave the main window greyed either.
    if (m_hooks.ungray)
        m_hooks.ungray();
    QDialog::hideEvent(event);
}

void TFrmGlass::Route()
{
    const CardDialogRoute routing = m_hooks.routing ? m_hooks.routing() : CardDialogRoute::None;
    if (routing != CardDialogRoute::None && m_hooks.showDialog)
        m_hooks.showDialog(routing);
    // Closed at once, with no turn of the loop between: while the backdrop is up the main window
    // is blocked, and a key typed right after the dialog closed (the keyboard is back on the main
    // window then) would be dropped.
    accept();
}
