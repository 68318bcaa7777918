/*
 * Builds the dictionary options page, which has a chooser of three dictionaries, a field that
 * takes only lower-case words, and a report on the word's letter file. Each change to the word
 * reloads a DictionaryLetter for the chosen dictionary and that word. The letter is kept in
 * letter_ and the report shows its word count and whether the word is present. SbAgClick then adds
 * the word to that same loaded letter. Only the dictionary index passes through Load and Store;
 * added words are written at once.
 */
#include "app/ui/options/dictionarypage.h"

#include "app/languagetable.h"
#include "app/messages.h"
#include "app/optionssettings.h"
#include "app/shellservices.h"
#include "app/ui/options/optionsservices.h"

#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

DictionaryPage::DictionaryPage(OptionsServices& services, QWidget* parent) : OptionsPage(services, "TabSheet10", parent)
{
    auto* column = new QVBoxLayout(this);
    Gb10 = Named(new QGroupBox(this), "Gb10");
    auto* choice = new QVBoxLayout(Gb10);
    Cbdiz = Named(new QComboBox(Gb10), "Cbdiz");
    Cbdiz->addItems({QString(), QString(), QString()});
    choice->addWidget(Cbdiz);
    lab_ric = Named(new QLabel(Gb10), "lab_ric");
    choice->addWidget(lab_ric);
    EdRic = Named(new QLineEdit(Gb10), "EdRic");
    // Only lower-case letters, typed or pasted: a text with anything else is refused whole.
    EdRic->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[a-z]*")), EdRic));
    EdRic->setStyleSheet(QStringLiteral("QLineEdit { background: #ffff80; }"));
    // The filter lets Esc empty the field.
    EdRic->installEventFilter(this);
    choice->addWidget(EdRic);
    column->addWidget(Gb10);
    Gb_rap = Named(new QGroupBox(this), "Gb_rap");
    auto* report = new QVBoxLayout(Gb_rap);
    Lab_vol = Named(new QLabel(Gb_rap), "Lab_vol");
    Lab_pre = Named(new QLabel(Gb_rap), "Lab_pre");
    SbAg = Named(new QPushButton(Gb_rap), "SbAg");
    SbAg->setAutoDefault(false);
    SbAg->setIcon(PageIcon("list-add"));
    report->addWidget(Lab_vol);
    report->addWidget(Lab_pre);
    report->addWidget(SbAg, 0, Qt::AlignLeft);
    column->addWidget(Gb_rap);
    column->addStretch(1);

    connect(EdRic, &QLineEdit::textChanged, this, &DictionaryPage::EdRicChange);
    connect(SbAg, &QPushButton::clicked, this, &DictionaryPage::SbAgClick);
    // When the field held a word, clearing it emits textChanged, so EdRicChange resets letter_ and
    // both labels for the new dictionary.
    connect(Cbdiz, &QComboBox::activated, this, [this] {
        EdRic->clear();
        EdRic->setFocus();
    });
}

void DictionaryPage::ApplyCaptions(const LanguageTable& t)
{
    Gb10->setTitle(t.Row(568) + QStringLiteral(":"));
    Gb_rap->setTitle(t.Row(569) + QStringLiteral(":"));
    lab_ric->setText(t.Row(570) + QStringLiteral(":"));
    SbAg->setToolTip(t.Row(572));
    SbAg->setText(t.Row(572));
    for (int i = 0; i < 3; ++i)
        Cbdiz->setItemText(i, t.Row(586 + i));
}

void DictionaryPage::Load(const OptionsSettings& s)
{
    // Store reads the index back, which is -1 when nothing is chosen.
    Cbdiz->setCurrentIndex(s.dictionary);
}

void DictionaryPage::Store(OptionsSettings& s) const
{
    s.dictionary = Cbdiz->currentIndex();
}

void DictionaryPage::PageShown()
{
    EdRic->clear();
    Lab_vol->clear();
    Lab_pre->clear();
    EdRic->setFocus();
}

void DictionaryPage::EdRicChange()
{
    const QString word = EdRic->text();
    Lab_pre->clear();
    // letter_ is reset first so that an empty word leaves SbAgClick no letter from an earlier
    // word; with an empty path it writes nothing.
    letter_ = DictionaryLetter();
    if (word.isEmpty()) {
        Lab_vol->clear();
        return;
    }
    const LanguageTable& t = s_.shell.language;
    // The letter file is loaded from the program folder for the current dictionary index and the
    // word.
    letter_ = DictionaryLetter::Load(s_.shell.programFolder, Cbdiz->currentIndex(), word);
    if (letter_.state() == DictionaryLetter::State::Unreadable) {
        Lab_vol->clear();
        s_.shell.messages.MsgCannotOpenFile();
        return;
    }
    // For the word "casa" in a letter holding 1234 words, the label reads the dictionary name, row
    // 575, "c", row 576, "1234" and row 577, joined by spaces.
    Lab_vol->setText(QStringList{Cbdiz->currentText(), t.Row(575), word.left(1), t.Row(576),
                                 QString::number(letter_.words().size()), t.Row(577)}
                         .join(QLatin1Char(' ')));
    // Row 578 is shown when the word is already in the letter, and row 579 when it is absent.
    Lab_pre->setText(t.Row(letter_.Contains(word) ? 578 : 579));
}

void DictionaryPage::SbAgClick()
{
    const QString word = EdRic->text();
    // A present word, a letter file that could not be read or no dictionary: nothing is written.
    if (word.isEmpty() || letter_.path().isEmpty() || letter_.Contains(word)
        || letter_.state() == DictionaryLetter::State::Unreadable)
        return;
    // If Add fails, the can't-perform message shows and the word stays in the field.
    if (!letter_.Add(word)) {
        s_.shell.messages.MsgCannotPerform();
        return;
    }
    s_.shell.messages.MsgDictionaryUpdated();
    // Clearing the field reruns EdRicChange with an empty word, which empties Lab_vol and Lab_pre
    // and resets letter_.
    EdRic->clear();
}

bool DictionaryPage::eventFilter(QObject* watched, QEvent* event)
{
    // Esc empties the word and goes no further.
    if (watched == EdRic && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        EdRic->clear();
        // Returning true consumes the key, so neither the field nor its parents receive it.
        return true;
    }
    return OptionsPage::eventFilter(watched, event);
}
