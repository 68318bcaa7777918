#pragma once

#include <QLineEdit>

class DecoyBursts;
class KeyInjector;

// The anti-keylogger edit of a clear-text field (the user name of a password window): an
// ordinary line edit that, while its mode is on, types a burst of decoy keys when it takes the
// focus and after each character the user types, and keeps the decoys out of its text, as the
// password fields do.
class AklTextEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit AklTextEdit(QWidget* parent = nullptr);
    ~AklTextEdit() override;

    void SetAntiKeyloggerActive(bool on);
    bool AntiKeyloggerActive() const;
    // Where decoys are typed; null (the default) sends none.
    void SetKeyInjector(KeyInjector* keys);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    DecoyBursts* bursts_;
};
