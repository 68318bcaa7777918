#pragma once

#include "app/mainstate.h"

#include <QDialog>

#include <functional>

// The backdrop of the anti-keylogger mode: a tiny, fully transparent modal window that greys
// the main window, shows the card dialog named by the routing value and closes itself as soon as
// that dialog has returned, so the launcher's modal call returns with it. One is made for each
// dialog shown through it, so that one may open within another.
class TFrmGlass : public QDialog {
    Q_OBJECT
public:
    struct Hooks {
        std::function<CardDialogRoute()> routing;           // Lab_virtual
        std::function<void(CardDialogRoute)> showDialog;    // shows the routed dialog modally
        std::function<void()> gray;
        std::function<void()> ungray;
    };
    explicit TFrmGlass(Hooks hooks, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void Route();

    Hooks m_hooks;
};
