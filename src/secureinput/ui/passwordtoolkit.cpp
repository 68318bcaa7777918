/*
 * Drives the password fields of one window from the controls handed in through Members, skipping
 * any control left null. The constructor wires their signals and installs this object as event
 * filter on the fields and the slider. active_ follows focus and tells grid characters, reversal
 * and the return after decoys which field to act on. A fill writes one more character per timer
 * tick, locks the protection box and the listed widgets, and holds off Close and Esc until
 * EndFill. Rating and dictionary checks decode the password to clear text only for the call;
 * rating_ and verdict_ keep the results until the password changes.
 */
#include "secureinput/ui/passwordtoolkit.h"

#include "secureinput/ui/akltextedit.h"

#include "crypto/randomsource.h"
#include "services/keyinjector.h"
#include "secureinput/decoytext.h"
#include "foundation/cp1252codec.h"
#include "secureinput/ui/strengthmeterwidget.h"
#include "secureinput/ui/taklledit.h"
#include "secureinput/ui/virtualgridpage.h"
#include "services/qtcountdowntimer.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSlider>

#include <algorithm>

namespace {

// The clear text of a password for the meter and the dictionaries; the caller wipes it.
QString ClearText(const SecureBytes& cp1252)
{
    // fromRawData wraps the bytes without copying them, so only the decoded QString holds a second
    // clear copy; callers wipe that string with SecureWipe right after use.
    return Cp1252Codec::Decode(
        QByteArray::fromRawData(reinterpret_cast<const char*>(cp1252.data()), static_cast<qsizetype>(cp1252.size())));
}

} // namespace

// Members is copied into m_; the password field must be non-null, since it is dereferenced below
// without a check. The password starts as the active field.
PasswordToolkit::PasswordToolkit(const Members& members, QObject* parent) : QObject(parent), m_(members)
{
    active_ = m_.password;
    for (TAklEdit* field : Fields()) {
        field->installEventFilter(this);
        connect(field, &TAklEdit::cipherFailed, this, &PasswordToolkit::CipherFailed);
    }
    // Typing into the confirmation does nothing while there is no password to confirm.
    if (m_.confirmation) {
        QPointer<TAklEdit> password = m_.password;
        // The lambda holds a QPointer, so it answers false rather than touching a destroyed
        // password field.
        m_.confirmation->takesTyping = [password] { return password && password->PasswordLength() > 0; };
    }
    if (m_.protectBox)
        connect(m_.protectBox, &QCheckBox::clicked, this, &PasswordToolkit::ProtectBoxClicked);
    if (m_.grids)
        connect(m_.grids, &VirtualGridPage::characterChosen, this, &PasswordToolkit::InsertVirtualCharacter);
    if (m_.grids)
        connect(m_.grids, &VirtualGridPage::gridPressed, this, &PasswordToolkit::GridPressed);
    if (m_.reverse)
        connect(m_.reverse, &QAbstractButton::clicked, this, &PasswordToolkit::ReversePassword);
    if (m_.fill)
        connect(m_.fill, &QAbstractButton::clicked, this, &PasswordToolkit::FillConfirmation);
    if (m_.slider) {
        // A mouse click types two decoy texts (its click and its release); a step by the
        // keyboard types one.
        m_.slider->installEventFilter(this);
        // A keyboard step triggers an action with no left click in progress, so it types one decoy
        // here. During a left click sliderClicked_ is set, and eventFilter types the decoys on the
        // release instead.
        connect(m_.slider, &QSlider::actionTriggered, this, [this] {
            if (!sliderClicked_)
                SliderDecoys();
        });
    }
    connect(m_.password, &TAklEdit::passwordEdited, this, [this] {
        // The protection toggle rewrites the field but not the password: rating and
        // dictionary verdict stay.
        if (toggling_)
            return;
        // Any edit voids the dictionary verdict, so the re-rating shows no stale hit; Rate also
        // clears the dictionary panel.
        verdict_ = {};
        EvaluateStrength();
        ShowPartial();
    });
    if (m_.checkOne)
        connect(m_.checkOne, &QAbstractButton::clicked, this, [this] { CheckDictionary(false); });
    if (m_.checkAll)
        connect(m_.checkAll, &QAbstractButton::clicked, this, [this] { CheckDictionary(true); });
}

TAklEdit* PasswordToolkit::ActiveField() const
{
    return active_;
}

QList<TAklEdit*> PasswordToolkit::Fields() const
{
    // The password always comes first, so callers acting on both fields reach it before the
    // confirmation.
    QList<TAklEdit*> fields{m_.password};
    if (m_.confirmation)
        fields << m_.confirmation;
    return fields;
}

void PasswordToolkit::SetKeyInjector(KeyInjector* keys, const QString& problem)
{
    // A non-empty problem drops the injector even when one is given, so the fields and the slider
    // behave as if none were set.
    keys_ = problem.isEmpty() ? keys : nullptr;
    problem_ = problem;
    for (TAklEdit* field : Fields())
        field->SetKeyInjector(keys_);
    for (AklTextEdit* field : m_.antiKeyloggerOnly)
        field->SetKeyInjector(keys_);
}

void PasswordToolkit::ApplyAntiKeylogger(bool on)
{
    akl_ = on;
    for (TAklEdit* field : Fields())
        field->SetAntiKeyloggerActive(on);
    for (AklTextEdit* field : m_.antiKeyloggerOnly)
        field->SetAntiKeyloggerActive(on);
    if (m_.slider) {
        // Example: on with no injector leaves the slider disabled and its tooltip shows problem_;
        // off disables it with no tooltip.
        m_.slider->setEnabled(on && keys_);
        m_.slider->setToolTip(on && !keys_ ? problem_ : QString());
        // Each switch to on moves the slider to a fresh random position from DecoyText.
        if (on)
            m_.slider->setValue(DecoyText(RandomSource::System()).SliderPosition());
    }
}

void PasswordToolkit::ApplyProtectBox()
{
    const bool on = m_.protectBox && m_.protectBox->isChecked();
    if (m_.protectImage)
        m_.protectImage->setVisible(on);
    for (TAklEdit* field : Fields())
        field->SetProtectedDisplay(on);
}

void PasswordToolkit::ProtectBoxClicked()
{
    // Falls back to the password when no field has been active or the active one was destroyed
    // (the QPointer turns null).
    TAklEdit* field = active_ ? active_.data() : m_.password;
    // The caret is saved because the display rewrite changes the field's text; it comes back
    // clamped, e.g. caret 9 in a field now 6 characters long ends at 6.
    const int caret = field->cursorPosition();
    // toggling_ makes the passwordEdited handler return early, so the rating and dictionary
    // verdict survive the rewrite.
    toggling_ = true;
    ApplyProtectBox();
    toggling_ = false;
    // Only a hit has panel text that depends on the display mode, so only then is it rebuilt.
    if (m_.meter && verdict_.Hit)
        m_.meter->SetDictionaryText(verdict_.PanelText(field->ProtectedDisplay()));
    RefreshSafety();
    field->setFocus();
    field->setCursorPosition(std::min(caret, static_cast<int>(field->text().size())));
}

void PasswordToolkit::RefreshSafety()
{
    if (!m_.safety)
        return;
    SafetyPanel::Flags flags = safetyFlags ? safetyFlags() : SafetyPanel::Flags{};
    // The tick is read here and overrides whatever the hook returned for it.
    flags.umbrixTicked = m_.protectBox && m_.protectBox->isChecked();
    m_.safety->Refresh(flags);
}

void PasswordToolkit::CipherFailed()
{
    // Nothing of either field stays once one of them cannot be trusted.
    if (failing_)
        return;
    // failing_ makes a nested call during the wipes return at once, so the wipe and
    // onCipherFailure run once per failure.
    failing_ = true;
    // The fill is stopped first so no tick writes into a wiped field; EndFill itself never calls
    // onFillEnded.
    EndFill();
    for (TAklEdit* field : Fields())
        field->Wipe();
    failing_ = false;
    if (onCipherFailure)
        onCipherFailure();
}

void PasswordToolkit::InsertVirtualCharacter(const QString& character)
{
    TAklEdit* field = active_ ? active_.data() : m_.password;
    if (Filling())
        return;
    // There is nothing to confirm yet: the character starts the password.
    if (m_.password->PasswordLength() == 0) {
        field = m_.password;
        active_ = field;
    }
    // An empty character still returns the focus to the field but skips the insert and
    // AfterVirtualInsert.
    if (!character.isEmpty())
        field->InsertCharacters(character);
    field->setFocus();
    if (m_.grids && !character.isEmpty())
        m_.grids->AfterVirtualInsert();
}

void PasswordToolkit::GridPressed()
{
    // Caps Lock as the display server holds it.
    if (keys_ && keys_->CapsLock())
        keys_->SetCapsLock(false);
    // The verdict is dropped together with its panel text; rating_ is left as it is.
    verdict_ = {};
    if (m_.meter)
        m_.meter->SetDictionaryText(QString());
}

void PasswordToolkit::ReversePassword()
{
    // Only the password itself is reversed.
    if (active_ == m_.password || !active_)
        m_.password->ReversePassword();
}

void PasswordToolkit::FillConfirmation()
{
    // A missing confirmation or a running fill makes the click a no-op, with the active field
    // unchanged.
    if (!m_.confirmation || Filling())
        return;
    active_ = m_.confirmation;
    // The confirmation becomes active even when nothing is copied; 5 characters is the shortest
    // password that starts a fill.
    if (m_.password->PasswordLength() <= 4)
        return;
    // An empty fillText_ tells FillStep to copy the live password instead of a given text.
    SecureBytes().swap(fillText_); // the wiping allocator clears it as it goes
    m_.confirmation->Wipe();
    fillDone_ = 0;
    StartFill(m_.confirmation);
}

bool PasswordToolkit::FillPassword(SecureBytes text, int kept)
{
    // The limit is checked in bytes, one per character in Windows-1252.
    if (Filling() || text.size() > static_cast<std::size_t>(TAklEdit::kMaxLength))
        return false;
    // kept is clamped to 0..size, e.g. kept 10 with a 6-byte text becomes 6 and no fill starts.
    kept = std::clamp(kept, 0, static_cast<int>(text.size()));
    // Only a fresh start empties the fields; with kept above 0 the password field already holds
    // the first kept characters and the fill goes on from there.
    if (kept == 0) {
        for (TAklEdit* field : Fields())
            field->Wipe();
    }
    active_ = m_.password;
    fillText_ = std::move(text);
    fillDone_ = kept;
    // Nothing is left to type, so the text is dropped and the caret set at the end, without
    // StartFill or onFillEnded. An empty text with kept 0 lands here after both fields were
    // emptied.
    if (fillDone_ >= static_cast<int>(fillText_.size())) {
        SecureBytes().swap(fillText_); // the wiping allocator clears it as it goes
        m_.password->setFocus();
        m_.password->end(false);
        return true;
    }
    StartFill(m_.password);
    return true;
}

void PasswordToolkit::StartFill(TAklEdit* target)
{
    // fillTarget_ is a QPointer, so FillStep and EndFill see null if the field is destroyed
    // mid-fill.
    fillTarget_ = target;
    // Read-only keeps the user from typing into a field the timer rewrites at every tick.
    target->setReadOnly(true);
    if (m_.protectBox)
        m_.protectBox->setEnabled(false);
    for (QWidget* w : m_.lockedWhileFilling)
        w->setEnabled(false);
    // The window filter lets eventFilter refuse Close and swallow Esc until EndFill removes it.
    if (QWidget* window = m_.password->window())
        window->installEventFilter(this);
    auto step = [this] { FillStep(); };
    // The timer is replaced at each start; Filling() reads its activity, so it counts as running
    // only from Start on.
    fillTimer_ = makeFillTimer ? makeFillTimer(step) : std::make_unique<QtCountdownTimer>(step, kFillStepMs);
    fillTimer_->Start();
}

void PasswordToolkit::FillStep()
{
    TAklEdit* target = fillTarget_;
    // The confirmation copies the password as it stands; the password takes its own text.
    SecureBytes text = fillText_.empty() ? m_.password->Password() : fillText_;
    // A vanished target, an emptied source or a source no longer than what is already written ends
    // the fill at once.
    if (!target || text.empty() || fillDone_ >= static_cast<int>(text.size())) {
        EndFill();
    } else {
        // Each tick writes the whole prefix one byte longer: a 6-character password fills as 1, 2,
        // … 6 characters over six ticks, 720 ms at kFillStepMs.
        ++fillDone_;
        target->WritePassword(ByteView(text.data(), static_cast<std::size_t>(fillDone_)));
        if (fillDone_ < static_cast<int>(text.size()))
            return;
        EndFill();
    }
    // Reached from both branches, so onFillEnded also runs when the fill is cut short here.
    if (onFillEnded)
        onFillEnded();
}

void PasswordToolkit::EndFill()
{
    // Returns at once when no fill runs, so CipherFailed and WipeFields can call it
    // unconditionally.
    if (!Filling())
        return;
    // Stopping the timer first makes Filling() false for everything that follows.
    fillTimer_->Stop();
    SecureBytes().swap(fillText_); // the wiping allocator clears it as it goes
    TAklEdit* target = fillTarget_;
    fillTarget_ = nullptr;
    if (target) {
        target->setReadOnly(false);
        target->setFocus();
        target->end(false);
    }
    if (m_.protectBox)
        m_.protectBox->setEnabled(true);
    for (QWidget* w : m_.lockedWhileFilling)
        w->setEnabled(true);
    if (QWidget* window = m_.password->window())
        window->removeEventFilter(this);
}

void PasswordToolkit::SliderDecoys()
{
    // Decoys are typed only with anti-keylogger on, an injector, a decoy edit and this window
    // active.
    if (!akl_ || !keys_ || !m_.decoyEdit || !m_.password->window()->isActiveWindow())
        return;
    // Decoys typed while the user holds a modifier would be chords to everyone who sees them.
    if (keys_->HeldModifiers() != 0)
        return;
    // The decoy edit takes the focus before the typing, so the caret can be put back on the field
    // afterwards.
    m_.decoyEdit->setFocus();
    // The injector keeps the taps from the program's own windows, so none can reach the
    // password field once it has the focus back; the decoy edit keeps what was typed for it.
    const QString typed = keys_->TypeDecoys(DecoyText(RandomSource::System()).SliderText());
    m_.decoyEdit->insert(typed);
    BackToField();
}

void PasswordToolkit::BackToField()
{
    TAklEdit* field = active_ ? active_.data() : m_.password;
    field->setFocus();
    field->end(false);
}

void PasswordToolkit::WipeFields()
{
    EndFill();
    for (TAklEdit* field : Fields())
        field->Wipe();
    // The password becomes the active field again, so grid characters and reversal go to it until
    // focus moves.
    active_ = m_.password;
}

void PasswordToolkit::EvaluateStrength()
{
    Rate(m_.strength);
}

void PasswordToolkit::Rate(const StrengthOptions& options)
{
    const int length = m_.password->PasswordLength();
    // Length 0 empties the label; otherwise lengthText formats it if set, else the plain number,
    // e.g. 12 gives "12".
    if (m_.lengthLabel)
        m_.lengthLabel->setText(length == 0 ? QString() : lengthText ? lengthText(length) : QString::number(length));
    if (length == 0) {
        rating_ = {};
        if (m_.meter)
            m_.meter->Clear();
        return;
    }
    // The decoded QString copy lives only until the rating is made and is wiped at once.
    SecureBytes clear = m_.password->Password();
    QString text = ClearText(clear);
    rating_ = StrengthMeter::EvaluateStrength(text, options);
    SecureWipe(text);
    if (m_.meter) {
        m_.meter->SetRating(rating_);
        // A new rating drops the dictionary panel text, which belonged to the previous password.
        m_.meter->SetDictionaryText(QString());
    }
}

void PasswordToolkit::SetDictionaryFolder(const QString& programFolder)
{
    // Replaces any earlier checker; until this is called CheckDictionary returns an empty verdict.
    dictionaries_ = std::make_unique<DictionaryCheck>(programFolder);
}

DictionaryVerdict PasswordToolkit::CheckDictionary(bool all)
{
    if (!dictionaries_ || m_.password->PasswordLength() == 0)
        return {};
    SecureBytes clear = m_.password->Password();
    QString text = ClearText(clear);
    // Without a combo box the dictionary at index 0 is used.
    const int chosen = m_.dictionaryChoice ? m_.dictionaryChoice->currentIndex() : 0;
    DictionaryVerdict verdict = all ? dictionaries_->CheckAllDictionaries(text) : dictionaries_->CheckDictionary(text, chosen);
    SecureWipe(text);
    verdict_ = verdict;
    // A hit lowers rating_ in place; the next password edit re-rates from scratch and drops it.
    if (verdict.Hit)
        StrengthMeter::ApplyDictionaryHit(rating_);
    if (m_.meter) {
        m_.meter->SetRating(rating_);
        m_.meter->SetDictionaryText(verdict.PanelText(m_.password->ProtectedDisplay()));
    }
    // Only the first missing file is reported, and only when the verdict asks for it and a handler
    // is set.
    if (verdict.TellMissing && onDictionaryMissing && !verdict.MissingFiles.isEmpty())
        onDictionaryMissing(verdict.MissingFiles.first());
    return verdict;
}

bool PasswordToolkit::WritePassword(ByteView cp1252, bool withConfirmation)
{
    if (Filling())
        return false;
    QList<TAklEdit*> fields{m_.password};
    if (withConfirmation && m_.confirmation)
        fields << m_.confirmation;
    // On false this returns without moving the focus.
    if (!TAklEdit::WritePasswords(fields, cp1252))
        return false;
    // The last field written, the confirmation when it was included, gets the focus with the caret
    // at its end.
    TAklEdit* last = fields.last();
    last->setFocus();
    last->end(false);
    return true;
}

bool PasswordToolkit::TakePassword(const SecureBytes& utf8)
{
    QString text = QString::fromUtf8(reinterpret_cast<const char*>(utf8.data()), static_cast<qsizetype>(utf8.size()));
    // One character failing Acceptable, an empty text or one beyond kMaxLength rejects the whole
    // text before anything is encoded.
    bool fits = !text.isEmpty() && text.size() <= TAklEdit::kMaxLength;
    for (QChar c : text)
        fits = fits && TAklEdit::Acceptable(c);
    if (!fits) {
        SecureWipe(text);
        return false;
    }
    QByteArray bytes = Cp1252Codec::Encode(text);
    SecureWipe(text);
    // Written into both fields; the Windows-1252 bytes are wiped whether or not the write
    // succeeded.
    const bool taken = WritePassword(AsBytes(bytes), true);
    SecureWipe(bytes);
    return taken;
}

bool PasswordToolkit::TakeGenerated(const GeneratedPassword& generated)
{
    if (!TakePassword(generated.utf8))
        return false;
    // The meter rates the password the field now holds, whichever list it came from, with this
    // window's own cap; the key bits of a generated password count its length.
    StrengthOptions options = m_.strength;
    // Bits follow the length: a 12-character password is rated with BitsFromLength 12; a later
    // edit rates with m_.strength again.
    options.BitsFromLength = m_.password->PasswordLength();
    // The old verdict belongs to the replaced password, so it is cleared before the new rating.
    verdict_ = {};
    Rate(options);
    return true;
}

void PasswordToolkit::ShowPartial()
{
    if (!m_.partialLabel)
        return;
    // The count shows only while the partial box exists and is ticked and the password has a
    // selection; otherwise the label is emptied.
    const bool partial = m_.partialBox && m_.partialBox->isChecked() && m_.password->hasSelectedText();
    m_.partialLabel->setText(partial ? QString::number(m_.password->selectionLength()) : QString());
}

bool PasswordToolkit::eventFilter(QObject* watched, QEvent* event)
{
    if (m_.slider && watched == m_.slider) {
        // Only left-button press and release count; other buttons fall through untouched.
        const bool left = (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)
                          && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        // The press only marks the click; actionTriggered types nothing while this flag is set.
        if (left && event->type() == QEvent::MouseButtonPress) {
            sliderClicked_ = true;
        } else if (left && sliderClicked_) {
            sliderClicked_ = false;
            SliderDecoys(); // the click
            SliderDecoys(); // the mouse-up
        }
        // Slider events are never consumed, so the slider still moves as usual.
        return QObject::eventFilter(watched, event);
    }
    if (event->type() == QEvent::FocusIn) {
        // Focus entering either field makes it the active one; focus going elsewhere leaves
        // active_ as it was.
        for (TAklEdit* field : Fields()) {
            if (watched == field)
                active_ = field;
        }
    }
    if (watched == m_.password && (event->type() == QEvent::KeyRelease || event->type() == QEvent::MouseButtonRelease)) {
        // A password emptied by the keys leaves nothing to confirm.
        if (event->type() == QEvent::KeyRelease && m_.confirmation && m_.password->PasswordLength() == 0
            && m_.confirmation->PasswordLength() > 0 && !Filling())
            m_.confirmation->Wipe();
        // A key or button release may have changed the selection, so the partial count is redone.
        ShowPartial();
    }
    // While the confirmation fills, neither Esc nor the window's close button end the window.
    if (Filling() && event->type() == QEvent::Close && watched == m_.password->window()) {
        // Ignoring the close event and returning true keeps the window open while the window
        // filter is installed.
        event->ignore();
        return true;
    }
    if (Filling() && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Both the shortcut override and the key press are filtered, so Esc reaches neither
        // shortcuts nor the window's own key handling.
        event->accept();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
