/*
 * Implements the password field whose characters are held only in the ProtectedText member text_.
 * Every edit (typing, Backspace, Delete, grid insertion, reversal, program writes) goes to text_
 * at the range given by Spot. The Result it returns passes through Apply, which either redraws the
 * widget with ShowText or, on a cipher failure, empties both text_ and the widget and emits
 * cipherFailed. ShowText writes one space per character in protected display, or the decrypted and
 * decoded text in plain display, then places the caret and emits passwordEdited. The event
 * overrides swallow or refuse clipboard, drag, context-menu, middle-click and input-method routes,
 * while key and focus events are also reported to bursts_.
 */
#include "secureinput/ui/taklledit.h"

#include "foundation/cp1252codec.h"
#include "secureinput/ui/decoybursts.h"

#include <memory>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>

// One call points both the cipher of text_ and bursts_ at the same source, so the field's
// encryption and its decoys draw alike.
void TAklEdit::SetRandomSource(RandomSource& source)
{
    text_.SetRandomSource(source);
    bursts_->SetRandomSource(source);
}

// bursts_ exists before the body runs. The body caps the length at ProtectedText's limit and
// starts in Password echo, matching protected_'s initial true, then turns off the context menu,
// drag and drop and the input method.
TAklEdit::TAklEdit(QWidget* parent) : QLineEdit(parent), bursts_(new DecoyBursts(this))
{
    setMaxLength(kMaxLength);
    setEchoMode(QLineEdit::Password);
    setContextMenuPolicy(Qt::NoContextMenu);
    setDragEnabled(false);
    setAcceptDrops(false);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
}

TAklEdit::~TAklEdit() = default;

// A character passes only when it is printable and Cp1252Codec can encode it as a one-character
// string: a tab fails isPrint, and a character outside the code page fails CanEncode.
bool TAklEdit::Acceptable(QChar c)
{
    return c.isPrint() && Cp1252Codec::CanEncode(QString(c));
}

// The range an edit acts on. With characters 2 to 4 selected this gives {2, 3}; with no selection
// it gives the caret and length 0, an insertion point.
ProtectedText::Spot TAklEdit::Spot() const
{
    if (hasSelectedText())
        return {selectionStart(), static_cast<int>(selectionLength())};
    return {cursorPosition(), 0};
}

// In protected display the widget gets only Length spaces, which Password echo masks. In plain
// display text_ is decrypted, copied into a QByteArray and decoded. A failed decryption goes
// through Apply as CipherFailed, which empties the field and emits its own signals, so this
// returns before the caret is set.
void TAklEdit::ShowText(int caret)
{
    if (protected_) {
        setText(QString(text_.Length(), QLatin1Char(' ')));
    } else {
        SecureBytes clear;
        if (!text_.Reveal(clear)) {
            Apply({ProtectedText::Outcome::CipherFailed, 0});
            return;
        }
        QByteArray bytes(reinterpret_cast<const char*>(clear.data()), static_cast<qsizetype>(clear.size()));
        QString shown = Cp1252Codec::Decode(bytes);
        setText(shown); // setText also forgets the undo history
        // shown and bytes hold clear text outside SecureBytes, so both are wiped once setText has
        // taken the text.
        SecureWipe(shown);
        SecureWipe(bytes);
    }
    // setText leaves the caret at the end, so the caret asked for is set only afterwards.
    setCursorPosition(caret);
    emit passwordEdited();
}

// Done redraws at the result's caret. Unchanged leaves the widget and the signals alone.
// CipherFailed drops text_'s content and empties the widget, emitting passwordEdited before
// cipherFailed.
void TAklEdit::Apply(const ProtectedText::Result& result)
{
    switch (result.outcome) {
    case ProtectedText::Outcome::Done:
        ShowText(result.caret);
        break;
    case ProtectedText::Outcome::Unchanged:
        break;
    case ProtectedText::Outcome::CipherFailed:
        text_.Clear();
        setText(QString());
        emit passwordEdited();
        emit cipherFailed();
        break;
    }
}

bool TAklEdit::SetProtectedDisplay(bool on)
{
    if (protected_ == on)
        return true;
    protected_ = on;
    // Protected display masks the placeholders; plain display shows what was typed.
    setEchoMode(on ? QLineEdit::Password : QLineEdit::Normal);
    // The caret is read before the redraw so the same position survives the switch.
    const int caret = cursorPosition();
    SecureBytes check;
    // The trial decryption runs for both directions. A switch to protected display would otherwise
    // report success even with an unreadable text, since ShowText decrypts nothing there.
    if (!text_.Reveal(check)) {
        Apply({ProtectedText::Outcome::CipherFailed, 0});
        return false;
    }
    ShowText(caret);
    return true;
}

void TAklEdit::SetAntiKeyloggerActive(bool on)
{
    bursts_->SetActive(on);
}

bool TAklEdit::AntiKeyloggerActive() const
{
    return bursts_->Active();
}

// Forwarded to bursts_, which holds the injector the decoys are typed through.
void TAklEdit::SetKeyInjector(KeyInjector* keys)
{
    bursts_->SetKeyInjector(keys);
}

// On a decryption failure the field is emptied through Apply and the buffer cleared, so the caller
// gets empty bytes.
SecureBytes TAklEdit::Password()
{
    SecureBytes clear;
    if (!text_.Reveal(clear)) {
        Apply({ProtectedText::Outcome::CipherFailed, 0});
        clear.clear();
    }
    return clear;
}

// A program write replaces the whole text. On success the caret goes to the end, for example to 12
// for a 12-character password.
void TAklEdit::WritePassword(ByteView clear)
{
    if (!text_.Assign(clear)) {
        Apply({ProtectedText::Outcome::CipherFailed, 0});
        return;
    }
    ShowText(text_.Length());
}

// Two passes. The first builds one new ProtectedText per field and returns false at the first
// failed Assign, while no field has been touched. The second swaps each prepared text into its
// field and redraws it. After the swaps the old texts sit in prepared and are destroyed with it.
// With an empty list nothing changes and true is returned.
bool TAklEdit::WritePasswords(const QList<TAklEdit*>& fields, ByteView clear)
{
    std::vector<std::unique_ptr<ProtectedText>> prepared;
    for (int i = 0; i < fields.size(); ++i) {
        prepared.push_back(std::make_unique<ProtectedText>());
        if (!prepared.back()->Assign(clear))
            return false;
    }
    for (int i = 0; i < fields.size(); ++i) {
        TAklEdit* field = fields[i];
        field->text_.Swap(*prepared[static_cast<std::size_t>(i)]);
        field->ShowText(field->text_.Length());
    }
    return true;
}

// Uses Wipe on text_ rather than Clear. passwordEdited then tells listeners that the length is 0.
void TAklEdit::Wipe()
{
    text_.Wipe();
    setText(QString());
    emit passwordEdited();
}

// Every character is checked before any is encoded, so one unacceptable character, as in "a\t",
// rejects the whole string and leaves text_ untouched. An empty string is rejected as well.
bool TAklEdit::InsertCharacters(const QString& characters)
{
    if (characters.isEmpty())
        return false;
    for (QChar c : characters) {
        if (!Acceptable(c))
            return false;
    }
    QByteArray bytes = Cp1252Codec::Encode(characters);
    const ProtectedText::Result result = text_.Insert(Spot(), AsBytes(bytes));
    // The encoded bytes are wiped as soon as Insert has taken them, before Apply redraws.
    SecureWipe(bytes);
    Apply(result);
    return result.outcome == ProtectedText::Outcome::Done;
}

void TAklEdit::ReversePassword()
{
    Apply(text_.Reverse(Spot()));
}

// With no takesTyping callback, typing is always taken. Otherwise the callback is asked on every
// key, so its answer may change between keys.
bool TAklEdit::TakesTyping() const
{
    return !takesTyping || takesTyping();
}

// Acceptable guarantees a one-byte encoding, so byte.at(0) exists. A refused character is dropped
// silently, even though keyPressEvent has already accepted the key.
void TAklEdit::TypeCharacter(QChar c)
{
    if (!Acceptable(c) || !TakesTyping())
        return;
    QByteArray byte = Cp1252Codec::Encode(QString(c));
    Apply(text_.Type(Spot(), static_cast<std::uint8_t>(byte.at(0))));
    SecureWipe(byte);
}

// Matches copy, cut, paste, undo and redo by the platform's standard bindings, plus Insert, Delete
// or Backspace held with any of Shift, Control or Alt. Plain Delete and Backspace therefore still
// edit.
bool TAklEdit::IsClipboardRoute(const QKeyEvent* e)
{
    const Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    return e->matches(QKeySequence::Copy) || e->matches(QKeySequence::Cut) || e->matches(QKeySequence::Paste)
           || e->matches(QKeySequence::Undo) || e->matches(QKeySequence::Redo)
           || (e->key() == Qt::Key_Insert && mods != Qt::NoModifier)
           || (e->key() == Qt::Key_Delete && mods != Qt::NoModifier)
           || (e->key() == Qt::Key_Backspace && mods != Qt::NoModifier);
}

// The clipboard is cleared only when it holds text, so images or other data on it stay.
void TAklEdit::EmptyClipboardText()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard->mimeData(QClipboard::Clipboard);
    if (data && data->hasText())
        clipboard->clear(QClipboard::Clipboard);
}

bool TAklEdit::event(QEvent* e)
{
    // Keys the line edit would take as its own shortcuts (paste, undo, ...) stay with the field,
    // which drops them.
    if (e->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(e);
        if (IsClipboardRoute(key)) {
            e->accept();
            return true;
        }
    }
    // Only Normal echo with a selection clipboard needs the watch below; every other case goes
    // straight to the base class.
    if (echoMode() != QLineEdit::Normal || !QGuiApplication::clipboard()->supportsSelection())
        return QLineEdit::event(e);
    switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        break;
    default:
        return QLineEdit::event(e);
    }
    // A line edit that shows its text copies a selection made with the mouse or the keyboard
    // into the X11 selection, where any program could paste it: taken back at once.
    QClipboard* clipboard = QGuiApplication::clipboard();
    bool copied = false;
    // The lambda captures copied by reference and is disconnected right after the base call, so it
    // never outlives this frame, and only selection changes made during this event count.
    const QMetaObject::Connection watch =
        connect(clipboard, &QClipboard::selectionChanged, this, [&copied] { copied = true; });
    const bool handled = QLineEdit::event(e);
    disconnect(watch);
    // Cleared only while this application still owns the selection, so a selection another program
    // took meanwhile is left alone.
    if (copied && clipboard->ownsSelection())
        clipboard->clear(QClipboard::Selection);
    return handled;
}

void TAklEdit::keyPressEvent(QKeyEvent* e)
{
    // bursts_ sees every key first, including keys that are then dropped.
    bursts_->KeyDown(e);
    if (IsClipboardRoute(e)) {
        // Copy and Paste also empty any text already on the clipboard. Cut, undo and redo are only
        // swallowed.
        if (e->matches(QKeySequence::Copy) || e->matches(QKeySequence::Paste))
            EmptyClipboardText();
        e->accept();
        return;
    }
    // Shift is left out, so shifted characters such as 'A' or '!' still count as typing.
    const Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // A read-only field lets only caret movement through. Every other key is ignored and
    // propagates to the parent.
    if (isReadOnly()) { // being filled by the program: moving only
        if (e->key() == Qt::Key_Left || e->key() == Qt::Key_Right || e->key() == Qt::Key_Home || e->key() == Qt::Key_End)
            QLineEdit::keyPressEvent(e);
        else
            e->ignore();
        return;
    }
    switch (e->key()) {
    case Qt::Key_Escape:
        // An already empty field ignores Escape so it reaches the parent widget. Checking text()
        // as well catches a widget that still shows text while text_ is empty.
        if (text_.IsEmpty() && text().isEmpty()) {
            e->ignore();
            return;
        }
        text_.Clear();
        ShowText(0);
        e->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The base class handles these keys and emits returnPressed.
        QLineEdit::keyPressEvent(e);
        return;
    case Qt::Key_Backspace:
        // Backspace and Delete are accepted even when typing is refused, so the base class never
        // edits the widget's text on its own.
        if (TakesTyping())
            Apply(text_.Backspace(Spot()));
        e->accept();
        return;
    case Qt::Key_Delete:
        if (TakesTyping())
            Apply(text_.Delete(Spot()));
        e->accept();
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
        QLineEdit::keyPressEvent(e);
        return;
    default:
        break;
    }
    // Select All is handled here because any key not matched above would otherwise be typed or
    // ignored.
    if (e->matches(QKeySequence::SelectAll)) {
        selectAll();
        e->accept();
        return;
    }
    const QString typed = e->text();
    if (typed.isEmpty() || mods != Qt::NoModifier) {
        // Not a character: a shortcut of the window, a function key.
        e->ignore();
        return;
    }
    e->accept();
    // One key may carry several characters. Each is filtered and typed on its own, so refused ones
    // are skipped while the rest go in.
    for (QChar c : typed)
        TypeCharacter(c);
    // A burst follows each of the user's characters (decoys never arrive here).
    bursts_->SendAfterCharacter();
}

void TAklEdit::keyReleaseEvent(QKeyEvent* e)
{
    // bursts_ is told of every release, as of every press, before the base class handles it.
    bursts_->KeyUp(e);
    QLineEdit::keyReleaseEvent(e);
}

void TAklEdit::focusInEvent(QFocusEvent* e)
{
    // The base class runs first. The clipboard is emptied and bursts_ asked for its focus burst
    // only once the field holds the focus.
    QLineEdit::focusInEvent(e);
    if (emptiesClipboardOnFocus_)
        EmptyClipboardText();
    bursts_->SendOnFocus();
}

void TAklEdit::focusOutEvent(QFocusEvent* e)
{
    bursts_->FocusLost();
    // The selection stays when the keyboard goes elsewhere: the buttons beside the field (the
    // reversal, the grids, the key files) work on the selected characters, and a click on one
    // of them moves the keyboard away from the field before the button acts.
    const int caret = cursorPosition();
    // Selection and caret are read before the base class can drop the selection.
    const int start = selectionStart();
    const int length = static_cast<int>(selectionLength());
    QLineEdit::focusOutEvent(e);
    // Example: three characters selected with Shift+Left from 5 give start 2, length 3 and caret
    // 2, and setSelection(5, -3) restores them with the caret at 2. Selected forwards, caret 5
    // differs from start, so setSelection(2, 3) is used.
    if (length > 0 && !hasSelectedText()) {
        // Selected backwards (Shift+Left) the caret is at the start, and stays there.
        if (caret == start)
            setSelection(start + length, -length);
        else
            setSelection(start, length);
    }
}

void TAklEdit::mousePressEvent(QMouseEvent* e)
{
    // A middle-button press and its release are both swallowed, so the base class sees neither
    // half of a selection paste.
    if (e->button() == Qt::MiddleButton) { // the X11 primary selection
        e->accept();
        return;
    }
    QLineEdit::mousePressEvent(e);
}

void TAklEdit::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::MiddleButton) {
        e->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(e);
}

void TAklEdit::contextMenuEvent(QContextMenuEvent* e)
{
    // Accepting without showing a menu also keeps the event from propagating to the parent.
    e->accept();
}

void TAklEdit::dragEnterEvent(QDragEnterEvent* e)
{
    // Each drag stage is refused, matching setAcceptDrops(false) from the constructor.
    e->ignore();
}

void TAklEdit::dragMoveEvent(QDragMoveEvent* e)
{
    e->ignore();
}

void TAklEdit::dropEvent(QDropEvent* e)
{
    e->ignore();
}

void TAklEdit::inputMethodEvent(QInputMethodEvent* e)
{
    // Commits and preedit text never reach the password.
    e->accept();
}

// Text-bearing queries return empty strings and ImEnabled returns false. An input method that asks
// anyway sees no characters, while other queries come from the base class.
QVariant TAklEdit::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImSurroundingText:
    case Qt::ImCurrentSelection:
    case Qt::ImTextBeforeCursor:
    case Qt::ImTextAfterCursor:
        return QString();
    case Qt::ImEnabled:
        return false;
    default:
        return QLineEdit::inputMethodQuery(query);
    }
}
