#pragma once

#include "crypto/securebytes.h"
#include "crypto/randomsource.h"
#include "secureinput/protectedtext.h"

#include <QLineEdit>

#include <functional>

class DecoyBursts;
class KeyInjector;

// The password field of every password window. Its text lives only in a ProtectedText under a
// key of its own. In protected display the line edit holds one blank placeholder per character
// (shown masked), so neither the widget, its display text, its accessible text, its undo
// history nor the input method ever see the password; in plain display the line edit also
// holds the clear text and shows it as typed, while the password itself stays encrypted in the
// ProtectedText. Only printable Windows-1252 characters enter, and no route copies text out of
// the field or puts text into it but typing and the program's own calls: no clipboard keys,
// context menu, middle-click, X11 selection, drag and drop, undo or input-method commit.
//
// Anti-keylogger mode: on gaining the focus and after each typed character the field types a
// burst of decoy keys through the key injector, only while its window is the active one. The
// injector keeps the decoys from the program's own windows: every key that arrives is the user's.
class TAklEdit : public QLineEdit {
    Q_OBJECT
public:
    static constexpr int kMaxLength = ProtectedText::kMaxLength;

    explicit TAklEdit(QWidget* parent = nullptr);
    ~TAklEdit() override;

    // Protected display on or off; the text stays. False when the held text could not be
    // decrypted: the field is then empty and cipherFailed was emitted.
    bool SetProtectedDisplay(bool on);
    bool ProtectedDisplay() const { return protected_; }

    void SetAntiKeyloggerActive(bool on);
    bool AntiKeyloggerActive() const;
    // Where decoys are typed; null (the default) sends none.
    void SetKeyInjector(KeyInjector* keys);
    // Whether taking the focus empties a text on the clipboard (on by default: nothing copied
    // elsewhere can be pasted into a password field by a route the field does not see). A field
    // whose window copies its own passwords under a countdown turns it off.
    void SetEmptiesClipboardOnFocus(bool on) { emptiesClipboardOnFocus_ = on; }
    // When set and false, the user's typing (characters, Backspace, Delete) changes nothing:
    // the confirmation field waits for a password to confirm. The program's own writes still go in.
    std::function<bool()> takesTyping;

    // The password for a consumer, Windows-1252 bytes in wiped memory; empty (and cipherFailed
    // emitted) on a cipher failure.
    SecureBytes Password();
    int PasswordLength() const { return text_.Length(); }
    // Where the field's cipher and its decoys draw from (the system's unless set).
    void SetRandomSource(RandomSource& source);
    // A whole password put in by the program (a generated one, the confirmation fill).
    void WritePassword(ByteView clear);
    // The same password into several fields together: each text is prepared aside first, so
    // either every field takes it or none changes (false: too long or a cipher failure).
    static bool WritePasswords(const QList<TAklEdit*>& fields, ByteView clear);
    // Empties the field and forgets its key (at hide).
    void Wipe();

    // The grid insertion: the characters replace the selection or go in at the caret, and the
    // caret ends after them. False when nothing went in (full field, unprintable character).
    bool InsertCharacters(const QString& characters);
    // Reverses the selected characters, or all of them.
    void ReversePassword();

    // The characters a password may hold: printable and in Windows-1252.
    static bool Acceptable(QChar c);

    // The input method sees no text of the field.
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

signals:
    // The text could not be decrypted or encrypted: the field has been emptied.
    void cipherFailed();
    // After every change of the password.
    void passwordEdited();

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;

private:
    ProtectedText::Spot Spot() const;
    void Apply(const ProtectedText::Result& result);
    void ShowText(int caret);
    bool TakesTyping() const;
    void TypeCharacter(QChar c);
    static bool IsClipboardRoute(const QKeyEvent* e);
    static void EmptyClipboardText();

    ProtectedText text_;
    bool protected_ = true;
    bool emptiesClipboardOnFocus_ = true;
    DecoyBursts* bursts_;
};
