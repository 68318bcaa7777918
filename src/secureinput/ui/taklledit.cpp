#include "secureinput/ui/taklledit.h"

#include "foundation/cp1252codec.h"
#include "crypto/randomsource.h"
#include "services/keyinjector.h"
#include "autotype/keysyms.h"
#include "secureinput/decoytext.h"

#include <memory>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>

namespace {

// A burst shorter than this could be mistaken for keys the user typed just before it.
constexpr int kShortestBurst = 3;

// How long an injected burst may take to come back.
constexpr int kBurstTimeoutMs = 1500;

DecoyFilter& Filter()
{
    static DecoyFilter filter(kBurstTimeoutMs);
    return filter;
}

qint64 Now()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

} // namespace

void TAklEdit::SetRandomSource(RandomSource& source)
{
    random_ = &source;
    text_.SetRandomSource(source);
}

TAklEdit::TAklEdit(QWidget* parent) : QLineEdit(parent)
{
    setMaxLength(kMaxLength);
    setEchoMode(QLineEdit::Password);
    setContextMenuPolicy(Qt::NoContextMenu);
    setDragEnabled(false);
    setAcceptDrops(false);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    expiry_.setSingleShot(true);
    connect(&expiry_, &QTimer::timeout, this, [] { Filter().Expire(Now()); });
}

TAklEdit::~TAklEdit()
{
    // The decoys of a burst this field sent will never come back to it: a field built later must
    // not wait for them.
    if (expiry_.isActive())
        Filter().Forget();
}

bool TAklEdit::Acceptable(QChar c)
{
    return c.isPrint() && Cp1252Codec::CanEncode(QString(c));
}

ProtectedText::Spot TAklEdit::Spot() const
{
    if (hasSelectedText())
        return {selectionStart(), static_cast<int>(selectionLength())};
    return {cursorPosition(), 0};
}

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
        SecureWipe(shown);
        SecureWipe(bytes);
    }
    setCursorPosition(caret);
    emit passwordEdited();
}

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
    const int caret = cursorPosition();
    SecureBytes check;
    if (!text_.Reveal(check)) {
        Apply({ProtectedText::Outcome::CipherFailed, 0});
        return false;
    }
    ShowText(caret);
    return true;
}

void TAklEdit::SetAntiKeyloggerActive(bool on)
{
    akl_ = on;
    if (!on)
        Filter().Forget();
}

SecureBytes TAklEdit::Password()
{
    SecureBytes clear;
    if (!text_.Reveal(clear)) {
        Apply({ProtectedText::Outcome::CipherFailed, 0});
        clear.clear();
    }
    return clear;
}

void TAklEdit::WritePassword(ByteView clear)
{
    if (!text_.Assign(clear)) {
        Apply({ProtectedText::Outcome::CipherFailed, 0});
        return;
    }
    ShowText(text_.Length());
}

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

void TAklEdit::Wipe()
{
    Filter().Forget();
    text_.Wipe();
    setText(QString());
    emit passwordEdited();
}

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
    SecureWipe(bytes);
    Apply(result);
    return result.outcome == ProtectedText::Outcome::Done;
}

void TAklEdit::ReversePassword()
{
    Apply(text_.Reverse(Spot()));
}

void TAklEdit::TypeCharacter(QChar c)
{
    if (!Acceptable(c))
        return;
    QByteArray byte = Cp1252Codec::Encode(QString(c));
    Apply(text_.Type(Spot(), static_cast<std::uint8_t>(byte.at(0))));
    SecureWipe(byte);
}

void TAklEdit::TypeReal(const DecoyFilter::Characters& characters)
{
    for (char16_t c : characters)
        TypeCharacter(QChar(c));
}

void TAklEdit::ReleaseHeld()
{
    TypeReal(Filter().Release());
}

void TAklEdit::SendBurst()
{
    if (!akl_ || !keys_ || Filter().Pending() || !hasFocus() || !window()->isActiveWindow())
        return;
    // Decoys typed while the user holds a modifier would come back changed.
    if (keys_->HeldModifiers() != 0 || !keys_->Problem().isEmpty())
        return;
    QString burst = DecoyText(*random_).Burst();
    // The server does not press a key that is already down: a decoy on a key the user still
    // holds would never come back, and the rest of its burst would be taken for typing.
    burst.removeIf([this](QChar c) { return heldKeys_.contains(c.toUpper().unicode()); });
    if (burst.size() < kShortestBurst)
        return;
    // Decoy letters are typed as plain keys: small letters, capitals under Caps Lock.
    const bool caps = keys_->CapsLock();
    QString sent;
    keys_->BeginTyping();
    for (QChar c : burst) {
        const QChar typed = caps ? c.toUpper() : c.toLower();
        if (!keys_->TypeKeysym(c == QLatin1Char(' ') ? Keysyms::Space : c.toLower().unicode()))
            break;
        sent += typed;
    }
    keys_->EndTyping();
    Filter().Expect(caps ? sent : sent.toLower(), Now());
    expiry_.start(kBurstTimeoutMs + 100);
}

bool TAklEdit::IsClipboardRoute(const QKeyEvent* e)
{
    const Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    return e->matches(QKeySequence::Copy) || e->matches(QKeySequence::Cut) || e->matches(QKeySequence::Paste)
           || e->matches(QKeySequence::Undo) || e->matches(QKeySequence::Redo)
           || (e->key() == Qt::Key_Insert && mods != Qt::NoModifier)
           || (e->key() == Qt::Key_Delete && mods != Qt::NoModifier)
           || (e->key() == Qt::Key_Backspace && mods != Qt::NoModifier);
}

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
    return QLineEdit::event(e);
}

void TAklEdit::keyPressEvent(QKeyEvent* e)
{
    if (!e->isAutoRepeat())
        heldKeys_.insert(e->key());
    if (IsClipboardRoute(e)) {
        if (e->matches(QKeySequence::Copy) || e->matches(QKeySequence::Paste))
            EmptyClipboardText();
        e->accept();
        return;
    }
    const Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (isReadOnly()) { // being filled by the program: moving only
        if (e->key() == Qt::Key_Left || e->key() == Qt::Key_Right || e->key() == Qt::Key_Home || e->key() == Qt::Key_End)
            QLineEdit::keyPressEvent(e);
        else
            e->ignore();
        return;
    }
    switch (e->key()) {
    case Qt::Key_Escape:
        ReleaseHeld();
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
        ReleaseHeld();
        QLineEdit::keyPressEvent(e);
        return;
    case Qt::Key_Backspace:
        ReleaseHeld();
        Apply(text_.Backspace(Spot()));
        e->accept();
        return;
    case Qt::Key_Delete:
        ReleaseHeld();
        Apply(text_.Delete(Spot()));
        e->accept();
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
        ReleaseHeld();
        QLineEdit::keyPressEvent(e);
        return;
    default:
        break;
    }
    if (e->matches(QKeySequence::SelectAll)) {
        ReleaseHeld();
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
    // A burst follows the user's own keys only: one started by the last decoy of a burst would
    // keep the decoys going without end, and would race the user's next key.
    bool real = false;
    for (QChar c : typed) {
        if (!Acceptable(c))
            continue;
        if (Filter().Pending()) {
            const DecoyFilter::Characters known = Filter().Arrived(c, Now());
            real = real || !known.empty();
            TypeReal(known);
        } else {
            TypeCharacter(c);
            real = true;
        }
    }
    if (real)
        SendBurst();
}

void TAklEdit::keyReleaseEvent(QKeyEvent* e)
{
    if (!e->isAutoRepeat())
        heldKeys_.remove(e->key());
    QLineEdit::keyReleaseEvent(e);
}

void TAklEdit::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    EmptyClipboardText();
    SendBurst();
}

void TAklEdit::focusOutEvent(QFocusEvent* e)
{
    // No burst starts without the focus; one on its way is still recognised by the next
    // field, or forgotten when it is overdue.
    ReleaseHeld();
    heldKeys_.clear();
    QLineEdit::focusOutEvent(e);
}

void TAklEdit::mousePressEvent(QMouseEvent* e)
{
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
    e->accept();
}

void TAklEdit::dragEnterEvent(QDragEnterEvent* e)
{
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
