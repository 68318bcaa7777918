#pragma once

// Drives the card dialogs with real events: the key fields typed, the cipher chosen, Ok clicked.

#include "card/ui/tfrmapri.h"
#include "card/ui/tfrmsalva.h"
#include "secureinput/ui/taklledit.h"
#include "support/widgetfakes.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

// Runs action; check sees each modal window that opens meanwhile, which is closed after it.
// Returns how many opened.
inline int WhileModal(const std::function<void(QWidget*)>& check, const std::function<void()>& action)
{
    ModalWatcher watcher(check);
    action();
    return watcher.count;
}

inline void Type(QLineEdit* field, const QString& text)
{
    field->setFocus();
    QTest::keyClicks(field, text);
}

// Runs the new-card dialog when it opens: the key twice, the cipher, then Ok.
inline void FillSalva(QWidget* modal, const QString& key, const QString& confirm, int cipher = -1)
{
    auto* d = qobject_cast<TFrmSalva*>(modal);
    ASSERT_NE(d, nullptr) << modal->metaObject()->className() << " " << qPrintable(modal->objectName());
    Type(d->Edit1(), key);
    Type(d->Edit3(), confirm);
    if (cipher >= 0) {
        d->CbAlg()->setCurrentIndex(cipher);
        emit d->CbAlg()->activated(cipher);
    }
    QTest::mouseClick(d->SbOk(), Qt::LeftButton);
}

// Runs the open dialog when it opens: the key, then Ok.
inline void FillApri(QWidget* modal, const QString& key)
{
    auto* d = qobject_cast<TFrmApri*>(modal);
    ASSERT_NE(d, nullptr);
    Type(d->Edit1(), key);
    QTest::mouseClick(d->SbOk(), Qt::LeftButton);
}

// The clear text of a record's password.
inline QString ClearPassword(CardSession& session, int record)
{
    const std::optional<SecureBytes> clear = session.ClearPassword(record);
    if (!clear)
        return QStringLiteral("<damaged>");
    return QString::fromLatin1(reinterpret_cast<const char*>(clear->data()), static_cast<qsizetype>(clear->size()));
}
