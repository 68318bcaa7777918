#pragma once

#include <QDialog>
#include <QTimer>

#include <functional>

class QLabel;

// The splash window of a start without parameters: borderless, black, centred, on top. It
// clears the clipboard when it is made, when the mouse passes over its picture and when its
// three seconds are over; then it plays the start sound, closes and hands the start-up over
// to the main window (menus enabled, clocks started). It frees itself with deleteLater.
class TFrmIntro : public QDialog {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void()> playStartSound;  // PlaySongOpenPrg
        std::function<void()> onHide;          // start the clocks of the main window
        std::function<void()> onClose;         // enable the main window's menus and panels
    };
    explicit TFrmIntro(Hooks hooks, QWidget* parent = nullptr);

    // Shows the window on top and starts the three-second timer, once the event loop runs.
    void ShowOnTop();
    QTimer* Timer() { return &m_timer; }

    static void ClearClipboard();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Tick();
    void SetTexts();
    static QPixmap Picture();

    Hooks m_hooks;
    QTimer m_timer;
    QLabel* m_picture = nullptr;
    QLabel* m_labNorv = nullptr;
    QLabel* m_label2 = nullptr;
    bool m_closed = false;
};
