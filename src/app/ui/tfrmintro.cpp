#include "app/ui/tfrmintro.h"

#include "app/commandpictures.h"
#include "app/ui/lazyicon.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QDate>
#include <QGuiApplication>
#include <QPixmap>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

TFrmIntro::TFrmIntro(Hooks hooks, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::SplashScreen),
      m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("FrmIntro"));
    ClearClipboard();
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 12);
    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("Image1"));
    m_picture->setMouseTracking(true);
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->installEventFilter(this);
    m_picture->setPixmap(Picture());
    layout->addWidget(m_picture, 1);

    auto* title = new QLabel(QStringLiteral("Password manager"), this);
    title->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(title);
    m_labNorv = new QLabel(this);
    m_labNorv->setObjectName(QStringLiteral("Lab_norv"));
    QFont big = m_labNorv->font();
    big.setPointSize(big.pointSize() + 5);
    big.setBold(true);
    m_labNorv->setFont(big);
    layout->addWidget(m_labNorv);
    auto* label5 = new QLabel(QStringLiteral("Portable\n       Version"), this);
    label5->setObjectName(QStringLiteral("Label5"));
    layout->addWidget(label5);
    m_label2 = new QLabel(this);
    m_label2->setObjectName(QStringLiteral("Label2"));
    QFont small = m_label2->font();
    small.setPointSize(std::max(6, small.pointSize() - 2));
    m_label2->setFont(small);
    layout->addWidget(m_label2);

    SetTexts();
    // 380 x 253 unless its texts need more room in this font.
    setFixedSize(QSize(380, 253).expandedTo(sizeHint()));

    m_timer.setInterval(3000);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &TFrmIntro::Tick);
}

void TFrmIntro::ClearClipboard()
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->clear();
}

void TFrmIntro::ShowOnTop()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - QPoint(width() / 2, height() / 2));
    // Its window on the display is made now, while the display has little to do; it is shown
    // from the event loop, with the main window: Qt paints a splash window shown before the loop
    // runs there and then, waiting on the display, which holds the main window back.
    winId();
    QTimer::singleShot(0, this, [this] {
        if (m_closed)
            return;
        show();
        raise();
        m_timer.start();
    });
}

QPixmap TFrmIntro::Picture()
{
    // The largest picture of the program's icon set, drawn large enough to fill the black top.
    return QPixmap::fromImage(ReadPng(CommandPictures::ProgramPicture(32)))
        .scaled(96, 96, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

void TFrmIntro::SetTexts()
{
    m_labNorv->setText(QStringLiteral("Norvella Freeware 4.0 professional"));
    m_label2->setText(QStringLiteral("Norvella team, all rights reserved ")
                      + QDate::currentDate().toString(QStringLiteral("yyyy")));
}

void TFrmIntro::showEvent(QShowEvent* event)
{
    SetTexts();
    QDialog::showEvent(event);
}

bool TFrmIntro::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_picture && event->type() == QEvent::MouseMove)
        ClearClipboard();
    return QDialog::eventFilter(watched, event);
}

void TFrmIntro::Tick()
{
    if (m_hooks.playStartSound)
        m_hooks.playStartSound();
    ClearClipboard();
    close();
    ClearClipboard();
}

void TFrmIntro::hideEvent(QHideEvent* event)
{
    ClearClipboard();
    if (m_hooks.onHide)
        m_hooks.onHide();
    QDialog::hideEvent(event);
}

void TFrmIntro::closeEvent(QCloseEvent* event)
{
    QDialog::closeEvent(event);
    if (!event->isAccepted() || m_closed)
        return;
    m_closed = true;
    m_timer.stop();
    // Freed once the current handler has returned, never from inside it.
    deleteLater();
    ClearClipboard();
    if (m_hooks.onClose)
        m_hooks.onClose();
}
