#pragma once

#include "app/ui/qtmessageboxhost.h"
#include "support/recordingmessagebox.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <ostream>

#include <functional>
#include <memory>

// The button of a real message box that gives the answer.
inline QMessageBox::StandardButton ButtonOf(MessageBoxHost::Answer answer)
{
    switch (answer) {
    case MessageBoxHost::Answer::Ok:
        return QMessageBox::Ok;
    case MessageBoxHost::Answer::Cancel:
        return QMessageBox::Cancel;
    case MessageBoxHost::Answer::Yes:
        return QMessageBox::Yes;
    case MessageBoxHost::Answer::No:
        return QMessageBox::No;
    }
    return QMessageBox::NoButton;
}

// Waits for the next message box among the top-level windows and presses its button with a real
// mouse click (QMessageBox::NoButton: the Escape key); `seen` looks at the box first. A box
// without that button fails the test and is left with Escape. With `leave` false, `seen` alone
// acts on the box.
inline void PressOnNextBox(QMessageBox::StandardButton button, std::function<void(QMessageBox&)> seen = {},
                           bool leave = true)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, button, seen, tries, leave] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (!box || !box->isVisible())
                continue;
            timer->stop();
            timer->deleteLater();
            if (seen)
                seen(*box);
            if (!leave)
                return;
            QAbstractButton* pressed = button == QMessageBox::NoButton ? nullptr : box->button(button);
            if (button != QMessageBox::NoButton && !pressed)
                ADD_FAILURE() << "the box has no button " << int(button);
            if (pressed)
                QTest::mouseClick(pressed, Qt::LeftButton);
            else
                QTest::keyClick(box, Qt::Key_Escape);
            return;
        }
        if (++*tries > 500) {   // five seconds without a box
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

// Waits for the next message box and first tries to leave it as a user would without answering:
// the Escape key on the control that has the focus, then the window's close button (the close
// request a window manager sends). `waiting` tells whether the box was still up after both, and
// `seen` looks at the program while it waits. Then the key of the button's underlined letter
// answers it.
inline void RefuseThenAnswer(QMessageBox::StandardButton button, bool* waiting, std::function<void()> seen = {})
{
    *waiting = false;
    PressOnNextBox(QMessageBox::NoButton, [button, waiting, seen](QMessageBox& box) {
        const auto keyTarget = [&box]() -> QWidget* {
            QWidget* focus = QApplication::focusWidget();
            return focus && box.isAncestorOf(focus) ? focus : &box;
        };
        QTest::keyClick(keyTarget(), Qt::Key_Escape);
        QCoreApplication::processEvents();
        if (box.isVisible() && box.windowHandle())
            box.windowHandle()->close();
        QCoreApplication::processEvents();
        *waiting = box.isVisible();
        if (seen)
            seen();
        QAbstractButton* answer = box.button(button);
        if (!answer) {
            ADD_FAILURE() << "the box has no button " << int(button);
            return;
        }
        const QKeySequence letter = QKeySequence::mnemonic(answer->text());
        if (letter.isEmpty()) {
            ADD_FAILURE() << "the button " << qPrintable(answer->text()) << " has no letter";
            return;
        }
        if (box.isVisible())
            QTest::keyClick(keyTarget(), letter[0].key());
    }, /*leave=*/false);
}

// Makes a recording box show every question as the program does, in a real QMessageBox, and
// answer it with a click on the button of its set `answer`; `seen` keeps the caption and the
// icon of each real box.
class RealMessageBoxes {
public:
    struct Seen {
        QString caption;
        QMessageBox::Icon icon;
        bool operator==(const Seen&) const = default;
    };

    explicit RealMessageBoxes(RecordingMessageBox& box) : box_(box)
    {
        box.present = [this](MessageBoxHost::Type type, const QString& caption, const QString& text,
                             MessageBoxHost::Buttons buttons) {
            PressOnNextBox(ButtonOf(box_.answer), [this](QMessageBox& shown) { seen.append({shown.windowTitle(), shown.icon()}); });
            return caption.isNull() ? host_.Show(type, text, buttons) : host_.ShowCaptioned(type, caption, text, buttons);
        };
    }
    ~RealMessageBoxes() { box_.present = nullptr; }

    QList<Seen> seen;

private:
    RecordingMessageBox& box_;
    QtMessageBoxHost host_;
};

inline std::ostream& operator<<(std::ostream& out, const RealMessageBoxes::Seen& box)
{
    return out << '"' << box.caption.toStdString() << "\" icon " << int(box.icon);
}

// The boxes shown were the program's questions before something is removed, with these texts:
// each with OK and Cancel and, on the real box, their caption and the question icon.
inline void ExpectRemovalQuestions(const RecordingMessageBox& box, const RealMessageBoxes& real, const QStringList& texts)
{
    EXPECT_EQ(box.Texts(), texts);
    for (const RecordingMessageBox::Shown& shown : box.shown)
        EXPECT_EQ(shown.buttons, MessageBoxHost::Buttons::OkCancel) << shown.text.toStdString();
    const RealMessageBoxes::Seen question{QStringLiteral("Norvella Freeware Ver 4.0"), QMessageBox::Question};
    EXPECT_EQ(real.seen, QList<RealMessageBoxes::Seen>(texts.size(), question));
}
