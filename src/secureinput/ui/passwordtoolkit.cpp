#include "secureinput/ui/passwordtoolkit.h"

#include "crypto/randomsource.h"
#include "autotype/keyinjector.h"
#include "autotype/keysyms.h"
#include "secureinput/decoytext.h"
#include "secureinput/ui/taklledit.h"
#include "secureinput/ui/virtualgridpage.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSlider>

PasswordToolkit::PasswordToolkit(const Members& members, QObject* parent) : QObject(parent), m_(members)
{
    active_ = m_.password;
    for (TAklEdit* field : Fields()) {
        field->installEventFilter(this);
        connect(field, &TAklEdit::cipherFailed, this, &PasswordToolkit::CipherFailed);
    }
    if (m_.protectBox)
        connect(m_.protectBox, &QCheckBox::clicked, this, &PasswordToolkit::ProtectBoxClicked);
    if (m_.grids)
        connect(m_.grids, &VirtualGridPage::characterChosen, this, &PasswordToolkit::InsertVirtualCharacter);
    if (m_.reverse)
        connect(m_.reverse, &QAbstractButton::clicked, this, &PasswordToolkit::ReversePassword);
    if (m_.fill)
        connect(m_.fill, &QAbstractButton::clicked, this, &PasswordToolkit::FillConfirmation);
    if (m_.slider) {
        // A click and a release each type one decoy text, as a press on the slider does.
        connect(m_.slider, &QSlider::sliderReleased, this, &PasswordToolkit::SliderDecoys);
        connect(m_.slider, &QSlider::actionTriggered, this, [this](int action) {
            if (action != QAbstractSlider::SliderMove)
                SliderDecoys();
        });
    }
    fillTimer_.setInterval(kFillStepMs);
    connect(&fillTimer_, &QTimer::timeout, this, &PasswordToolkit::FillStep);
    decoyWait_.setSingleShot(true);
    connect(&decoyWait_, &QTimer::timeout, this, &PasswordToolkit::BackToField);
    if (m_.decoyEdit) {
        connect(m_.decoyEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
            if (decoyWait_.isActive() && text.size() >= decoyExpected_) {
                decoyWait_.stop();
                BackToField();
            }
        });
    }
}

QList<TAklEdit*> PasswordToolkit::Fields() const
{
    QList<TAklEdit*> fields{m_.password};
    if (m_.confirmation)
        fields << m_.confirmation;
    return fields;
}

void PasswordToolkit::SetKeyInjector(KeyInjector* keys, const QString& problem)
{
    keys_ = problem.isEmpty() ? keys : nullptr;
    problem_ = problem;
    for (TAklEdit* field : Fields() + m_.antiKeyloggerOnly)
        field->SetKeyInjector(keys_);
}

void PasswordToolkit::ApplyAntiKeylogger(bool on)
{
    akl_ = on;
    for (TAklEdit* field : Fields() + m_.antiKeyloggerOnly)
        field->SetAntiKeyloggerActive(on);
    if (m_.slider) {
        m_.slider->setEnabled(on && keys_);
        m_.slider->setToolTip(on && !keys_ ? problem_ : QString());
        if (on)
            m_.slider->setValue(DecoyText(RandomSource::Default()).SliderPosition());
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
    TAklEdit* field = active_ ? active_.data() : m_.password;
    const int caret = field->cursorPosition();
    ApplyProtectBox();
    RefreshSafety();
    field->setFocus();
    field->setCursorPosition(std::min(caret, static_cast<int>(field->text().size())));
}

void PasswordToolkit::RefreshSafety()
{
    if (!m_.safety)
        return;
    SafetyPanel::Flags flags = safetyFlags ? safetyFlags() : SafetyPanel::Flags{};
    flags.umbrixTicked = m_.protectBox && m_.protectBox->isChecked();
    m_.safety->Refresh(flags);
}

void PasswordToolkit::CipherFailed()
{
    // Nothing of either field stays once one of them cannot be trusted.
    if (failing_)
        return;
    failing_ = true;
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
    // The confirmation takes characters only once there is a password to confirm.
    if (!character.isEmpty() && (field == m_.password || m_.password->PasswordLength() > 0))
        field->InsertCharacters(character);
    field->setFocus();
    if (m_.grids && !character.isEmpty())
        m_.grids->AfterVirtualInsert();
}

void PasswordToolkit::ReversePassword()
{
    // Only the password itself is reversed.
    if (active_ == m_.password || !active_)
        m_.password->ReversePassword();
}

void PasswordToolkit::FillConfirmation()
{
    if (!m_.confirmation || Filling() || m_.password->PasswordLength() <= 4)
        return;
    m_.confirmation->Wipe();
    m_.confirmation->setReadOnly(true);
    if (m_.protectBox)
        m_.protectBox->setEnabled(false);
    for (QWidget* w : m_.lockedWhileFilling)
        w->setEnabled(false);
    if (QWidget* window = m_.password->window())
        window->installEventFilter(this);
    fillDone_ = 0;
    fillTimer_.start();
}

void PasswordToolkit::FillStep()
{
    SecureBytes password = m_.password->Password();
    if (password.empty() || fillDone_ >= static_cast<int>(password.size())) {
        EndFill();
        m_.confirmation->setFocus();
        m_.confirmation->end(false);
        return;
    }
    ++fillDone_;
    m_.confirmation->WritePassword(ByteView(password.data(), static_cast<std::size_t>(fillDone_)));
}

void PasswordToolkit::EndFill()
{
    if (!fillTimer_.isActive())
        return;
    fillTimer_.stop();
    m_.confirmation->setReadOnly(false);
    if (m_.protectBox)
        m_.protectBox->setEnabled(true);
    for (QWidget* w : m_.lockedWhileFilling)
        w->setEnabled(true);
    if (QWidget* window = m_.password->window())
        window->removeEventFilter(this);
}

void PasswordToolkit::SliderDecoys()
{
    if (!akl_ || !keys_ || !m_.decoyEdit || decoyWait_.isActive())
        return;
    if (!m_.password->window()->isActiveWindow())
        return;
    const QString text = DecoyText(RandomSource::Default()).SliderText();
    m_.decoyEdit->clear();
    m_.decoyEdit->setFocus();
    decoyExpected_ = 0;
    keys_->BeginTyping();
    for (QChar c : text) {
        if (!keys_->TypeKeysym(c == QLatin1Char(' ') ? Keysyms::Space : c.toLower().unicode()))
            break;
        ++decoyExpected_;
    }
    keys_->EndTyping();
    keys_->Sync();
    // The focus goes back once the decoys have arrived (or after a while, when they do not).
    decoyWait_.start(1500);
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
    active_ = m_.password;
}

bool PasswordToolkit::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        for (TAklEdit* field : Fields()) {
            if (watched == field)
                active_ = field;
        }
    }
    // While the confirmation fills, neither Esc nor the window's close button end the window.
    if (Filling() && event->type() == QEvent::Close && watched == m_.password->window()) {
        event->ignore();
        return true;
    }
    if (Filling() && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        event->accept();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
