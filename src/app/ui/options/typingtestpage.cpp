/*
 * Builds the options page that tests protected typing. Each edit of the test field draws a new
 * random test key, and the labels below show the field's length, its text encrypted under a key
 * made from the text and the test key, and the text followed by a slider-chosen stretch of that
 * key. Load and Store map the four switches to the options settings, while the options window
 * calls PageShown whenever the page comes up, which resets the field and the key.
 */
#include "app/ui/options/typingtestpage.h"

#include "app/languagetable.h"
#include "app/messages.h"
#include "app/optionssettings.h"
#include "app/shellservices.h"
#include "app/ui/options/optionsservices.h"
#include "crypto/randomsource.h"
#include "crypto/tlbrijndael.h"
#include "foundation/cp1252codec.h"
#include "foundation/fixedtexts.h"
#include "secureinput/ui/taklledit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// `MakeTestKeyAlnum`: 40 digits and letters.
constexpr char kAlnum[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
// `List_mia`: 86 Latin-1 letters with accents and symbols.
const char16_t kPool[] = u"¡¢£¤¥¦§¨©ª«¬®¯°±²³´µ¶·¸¹º»¼½¾¿ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖ×ØÙÚÛÜÝÞßàáâãäåæçèéêëìíîïðñòóôõö÷";
static_assert(sizeof(kPool) / sizeof(kPool[0]) - 1 == 86);

// The bytes are taken as Windows-1252 text, and the temporary byte copy is wiped once it has been
// decoded.
QString Text(const SecureBytes& bytes)
{
    QByteArray raw(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    const QString text = Cp1252Codec::Decode(raw);
    SecureWipe(raw);
    return text;
}

} // namespace

TypingTestPage::TypingTestPage(OptionsServices& services, QWidget* parent) : OptionsPage(services, "TabSheet4", parent)
{
    auto* column = new QVBoxLayout(this);
    Cb8 = Named(new QCheckBox(this), "Cb8");
    column->addWidget(Cb8);
    CbAkl = Named(new QCheckBox(QStringLiteral("Norvella AKL Algoritm"), this), "CbAkl");
    column->addWidget(CbAkl);
    auto* source = new QHBoxLayout;
    Rbt1 = Named(new QRadioButton(this), "Rbt1");
    Rbt2 = Named(new QRadioButton(QStringLiteral("ASCII Random"), this), "Rbt2");
    source->addWidget(Rbt1);
    source->addWidget(Rbt2);
    source->addStretch(1);
    column->addLayout(source);
    Tb1 = Named(new QSlider(Qt::Horizontal, this), "Tb1");
    // Each slider step adds ten characters of the test key to the shown string, so the range 0 to
    // 4 means 0 to 40 characters.
    Tb1->setRange(0, 4);
    Tb1->setPageStep(1);
    Tb1->setTickPosition(QSlider::TicksBelow);
    column->addWidget(Tb1);

    auto* test = new QGridLayout;
    lab_passwo = Named(new QLabel(this), "lab_passwo");
    lab_pas = Named(new QLabel(this), "lab_pas");
    Edit4 = Named(new TAklEdit(this), "Edit4");
    Edit4->setStyleSheet(QStringLiteral("QLineEdit { background: #ffff80; }"));
    Cbumbrix = Named(new QCheckBox(QStringLiteral("Norvella Umbrix Algorithm"), this), "Cbumbrix");
    Label16 = Named(new QLabel(this), "Label16");
    Lab_key = Named(new QLabel(this), "Lab_key");
    Lab_strin = Named(new QLabel(this), "Lab_strin");
    for (QLabel* l : {Lab_key, Lab_strin}) {
        l->setWordWrap(true);
        l->setFrameShape(QFrame::StyledPanel);
        l->setMinimumHeight(40);
    }
    test->addWidget(lab_passwo, 0, 0, 1, 2);
    test->addWidget(lab_pas, 1, 0);
    test->addWidget(Edit4, 1, 1);
    test->addWidget(Cbumbrix, 2, 1);
    test->addWidget(Label16, 3, 1);
    test->addWidget(Lab_key, 4, 0, 1, 2);
    test->addWidget(Lab_strin, 5, 0, 1, 2);
    column->addLayout(test);
    column->addStretch(1);

    // A fresh key is drawn before the labels are redrawn, so every change of the field shows
    // output under a new key.
    connect(Edit4, &TAklEdit::passwordEdited, this, [this] {
        MakeTestKey();
        Edit4Change();
    });
    connect(Cbumbrix, &QCheckBox::clicked, this, &TypingTestPage::CbumbrixClick);
    // Changing the key source only moves the focus back to the field; the new source is used from
    // the next key drawn.
    for (QAbstractButton* b : {static_cast<QAbstractButton*>(Rbt1), static_cast<QAbstractButton*>(Rbt2)})
        connect(b, &QAbstractButton::clicked, this, &TypingTestPage::FocusField);
    connect(Tb1, &QSlider::valueChanged, this, [this] {
        Edit4Change();
        FocusField();
    });
}

TypingTestPage::~TypingTestPage() = default;

void TypingTestPage::ApplyCaptions(const LanguageTable& t)
{
    Cb8->setText(t.Row(485) + QStringLiteral(" Norvella Umbrix Algorithm"));
    // The test key is drawn from the system's random source: the caption says so.
    Rbt1->setText(FixedTexts::Text(FixedTexts::Id::OptionsSystemRandom));
    lab_passwo->setText(t.Row(204) + QStringLiteral(" Max 40 CHR"));
    lab_pas->setText(t.Row(204) + QStringLiteral(":"));
}

void TypingTestPage::Load(const OptionsSettings& s)
{
    Cb8->setChecked(s.umbrixControl);
    (s.umbrixSystemRandom ? Rbt1 : Rbt2)->setChecked(true);
    Tb1->setValue(s.umbrixRandomLevel);
    CbAkl->setChecked(s.antiKeylogger);
}

void TypingTestPage::Store(OptionsSettings& s) const
{
    s.umbrixControl = Cb8->isChecked();
    s.umbrixSystemRandom = Rbt1->isChecked();
    s.umbrixRandomLevel = Tb1->value();
    s.antiKeylogger = CbAkl->isChecked();
}

void TypingTestPage::PageShown()
{
    // The field follows the program's current anti-keylogger and key injector each time the page
    // comes up, and Cbumbrix is checked and the field emptied, so the test always starts from
    // protected display and no text.
    Edit4->SetAntiKeyloggerActive(s_.shell.AntiKeylogger());
    Edit4->SetKeyInjector(s_.shell.Keys());
    Cbumbrix->setChecked(true);
    Edit4->Wipe();
    Edit4->SetProtectedDisplay(true);
    MakeTestKey();
    Edit4Change();
}

void TypingTestPage::MakeTestKey()
{
    RandomSource& random = s_.shell.random ? *s_.shell.random : RandomSource::System();
    SecureBytes key;
    // Rbt1 draws from kAlnum (sizeof minus the terminating null gives its length); otherwise 86
    // characters come from kPool, whose char16_t values all lie below 0x100, so the byte cast
    // keeps each character whole.
    if (Rbt1->isChecked()) {
        key.resize(40);
        for (auto& c : key)
            c = static_cast<std::uint8_t>(kAlnum[random.Below(sizeof(kAlnum) - 1)]);
    } else {
        key.resize(86);
        for (auto& c : key)
            c = static_cast<std::uint8_t>(kPool[random.Below(86)]);
    }
    testKey_.swap(key);
}

void TypingTestPage::Edit4Change()
{
    const int length = Edit4->PasswordLength();
    // An empty field clears all three labels and leaves the test key as it is.
    if (length == 0) {
        Lab_key->clear();
        Lab_strin->clear();
        Label16->clear();
        return;
    }
    // For 12 typed characters and the slider at 3 this reads "12 + 30 CHR": the appended "0" turns
    // the slider value into tens.
    Label16->setText(QString::number(length) + QStringLiteral(" + ") + QString::number(Tb1->value()) + QStringLiteral("0 CHR"));
    SecureBytes clear = Edit4->Password();
    // If the field reports a length but yields no bytes, Label16 is already updated while the
    // other two labels keep their last text.
    if (clear.empty())
        return;
    // The shown cipher text: the text under a key made from the text and the current test key.
    SecureBytes passphrase = clear;
    passphrase.insert(passphrase.end(), testKey_.begin(), testKey_.end());
    TLbRijndael umbrix(cmCBC, ks128);
    umbrix.KeyFromPassphrase(AsBytes(passphrase));
    if (Cbumbrix->isChecked())
        Lab_key->setText(umbrix.EncryptText(AsBytes(clear)));
    else
        Lab_key->clear();
    // The tail is ten bytes per slider step, capped at the key's size; with the slider at 2, the
    // first 20 key bytes follow the typed text.
    const auto tail = static_cast<std::size_t>(std::min<qsizetype>(10 * Tb1->value(), testKey_.size()));
    SecureBytes shown = clear;
    shown.insert(shown.end(), testKey_.begin(), testKey_.begin() + static_cast<std::ptrdiff_t>(tail));
    Lab_strin->setText(Text(shown));
}

void TypingTestPage::CbumbrixClick()
{
    MakeTestKey();
    // When the field refuses the display mode, the error message is shown and the typed text is
    // dropped; the labels are redrawn either way.
    if (!Edit4->SetProtectedDisplay(Cbumbrix->isChecked())) {
        s_.shell.messages.MsgUmbrixErrors();
        Edit4->Wipe();
    }
    Edit4Change();
    FocusField();
}

void TypingTestPage::FocusField()
{
    // The page sits in the QTabWidget's internal stack, so the tab widget is its grandparent;
    // focus moves only while this page is current, or when no tab widget is found. end(false) puts
    // the cursor after the last character without selecting.
    auto* pages = qobject_cast<QTabWidget*>(parentWidget() ? parentWidget()->parentWidget() : nullptr);
    if (pages && pages->currentWidget() != this)
        return;
    Edit4->setFocus();
    Edit4->end(false);
}
