#pragma once

#include "app/messageboxhost.h"

#include <QPointer>
#include <QWidget>

// Message boxes as modal QMessageBox windows titled "Norvella" over the given parent. A Yes/No
// question is answered only by Yes or No: Escape and the window's close button leave it waiting.
class QtMessageBoxHost : public MessageBoxHost {
public:
    explicit QtMessageBoxHost(QWidget* parent = nullptr);
    void SetParent(QWidget* parent) { parent_ = parent; }
    Answer Show(Type type, const QString& text, Buttons buttons) override;
    Answer ShowCaptioned(Type type, const QString& caption, const QString& text, Buttons buttons) override;

private:
    QPointer<QWidget> parent_;
};
