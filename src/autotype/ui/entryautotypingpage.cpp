/*
 * Adds the auto-typing controls to the entry editor's existing form and ties them to the editor's
 * own fields. The constructor moves the recipe field into a row with the default button, then
 * appends the instruction bar, the clear button and the test row. It also installs lower-case
 * forcing, the memo click filter and the editor's onHide hook. Clicks on the texts memo append
 * text steps through the shared RecipeInstructionBar. The test goes through RecipeTester with
 * TestFields, which point at the editor's widgets, and every clear resets the verdict.
 */
#include "autotype/ui/entryautotypingpage.h"

#include "app/languagetable.h"
#include "app/shellservices.h"
#include "autotype/recipebuilder.h"
#include "autotype/ui/autotypeservices.h"
#include "autotype/ui/recipeinstructionbar.h"
#include "autotype/ui/recipetester.h"
#include "secureinput/ui/taklledit.h"
#include "workspace/ui/grouptreeview.h"
#include "workspace/ui/tfrmpasw.h"
#include "workspace/ui/templistpage.h"
#include "common/ui/iconcache.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

EntryAutoTypingPage::EntryAutoTypingPage(TFrmPasw& editor, AutoTypeServices& services)
    : QObject(&editor), e_(editor), s_(services)
{
    setObjectName(QStringLiteral("EntryAutoTypingPage"));
    // Without the shell's icon source, icons_ stays null and the bar and the verdict show no
    // pictures.
    if (s_.shell.icons)
        icons_ = std::make_unique<IconCache>(*s_.shell.icons);
    QFormLayout* form = e_.InternetPage;
    QWidget* page = form->parentWidget();

    Sbinstri = new QToolButton(page);
    Sbinstri->setObjectName(QStringLiteral("Sbinstri"));
    Sbinstri->setText(QStringLiteral("Default"));
    Sbinstri->setToolTip(QString::fromLatin1(RecipeBuilder::kDefaultRecipe));
    // The recipe row: the editor's recipe field with the default-recipe button beside it.
    const int recipeRow = [&] {
        int row = -1;
        QFormLayout::ItemRole role;
        form->getWidgetPosition(e_.Edlogin, &row, &role);
        return row;
    }();
    auto* recipeLine = new QHBoxLayout;
    // The row is taken out and rebuilt at the same index, so the rows below keep their places.
    const QFormLayout::TakeRowResult taken = form->takeRow(recipeRow);
    delete taken.labelItem;
    delete taken.fieldItem; // the layout item only: the field itself moves into the new row
    recipeLine->addWidget(e_.Edlogin, 1);
    recipeLine->addWidget(Sbinstri);
    form->insertRow(recipeRow, QString(), recipeLine);

    // Seven quick buttons take one grid row, since the bar uses one column per button up to seven.
    Builder = new RecipeInstructionBar(e_.Edlogin, {0, 2, 3, 4, 5, 6, 7}, icons_.get(), page);
    // Every insertion first hides the editor's group tree, when it has one.
    Builder->beforeInsert = [this] {
        if (e_.Tw1)
            e_.Tw1->hide();
    };
    auto* builderRow = new QHBoxLayout;
    builderRow->addWidget(Builder->CbIstru, 1);
    builderRow->addWidget(Builder->Sb_repeat);
    Sbpul = new QToolButton(page);
    Sbpul->setObjectName(QStringLiteral("Sbpul"));
    Sbpul->setText(QStringLiteral("✕"));
    builderRow->addWidget(Sbpul);
    form->addRow(QString(), builderRow);
    form->addRow(Builder->Gb_puls);

    auto* testRow = new QHBoxLayout;
    SbTest = new QPushButton(page);
    SbTest->setObjectName(QStringLiteral("SbTest"));
    SbTest->setAutoDefault(false);
    lab_testca = new QLabel(page);
    Image2 = new QLabel(page);
    Image2->setObjectName(QStringLiteral("Image2"));
    Lab_test = new QLabel(page);
    Lab_test->setObjectName(QStringLiteral("Lab_test"));
    testRow->addWidget(SbTest);
    testRow->addWidget(lab_testca);
    testRow->addWidget(Image2);
    testRow->addWidget(Lab_test, 1);
    form->addRow(QString(), testRow);
    // The verdict starts blank, with the failed icon number set on Image2.
    RecipeTester::ShowVerdict(TestFields(), RecipeTester::Verdict::None, icons_.get());

    connect(Sbinstri, &QToolButton::clicked, this, [this] { SbinstriClick(); });
    connect(Sbpul, &QToolButton::clicked, this, [this] { SbpulClick(); });
    connect(SbTest, &QPushButton::clicked, this, [this] { SbTestClick(); });
    // The recipe is lower case as it is typed; emptied, it loses the last verdict.
    connect(e_.Edlogin, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Writing the lowered text back raises textChanged again, but then lower equals text and
        // nothing more happens. The caret is put back because setText moves it to the end.
        const QString lower = text.toLower();
        if (lower != text) {
            const int caret = e_.Edlogin->cursorPosition();
            e_.Edlogin->setText(lower);
            e_.Edlogin->setCursorPosition(caret);
        }
        // Only an emptied field clears the verdict; edits to a non-empty recipe keep it.
        if (text.isEmpty())
            RecipeTester::ShowVerdict(TestFields(), RecipeTester::Verdict::None, icons_.get());
    });
    // Only the memo's viewport is watched, since mouse events land there and not on the memo
    // widget itself.
    e_.Memo1->viewport()->installEventFilter(this);
    // ClearEntryFields is installed as the editor's onHide hook.
    e_.onHide = [this] { ClearEntryFields(); };
    ApplyTexts();
}

EntryAutoTypingPage::~EntryAutoTypingPage() = default;

void EntryAutoTypingPage::ApplyTexts()
{
    const LanguageTable& l = s_.shell.language;
    lab_testca->setText(l.Row(316));
    SbTest->setText(l.Row(321));
    SbTest->setToolTip(l.Row(321));
    Sbpul->setToolTip(l.Row(324));
    Builder->Gb_puls->setTitle(l.Row(315) + QStringLiteral("..."));
}

bool EntryAutoTypingPage::eventFilter(QObject* watched, QEvent* event)
{
    // Only the pointer's events reach the editor: the events a closing editor sends its
    // children while it is taken down must not touch it.
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonRelease && type != QEvent::MouseMove && type != QEvent::Enter)
        return QObject::eventFilter(watched, event);
    if (watched == e_.Memo1->viewport()) {
        if (event->type() == QEvent::MouseButtonRelease)
            Memo1Click();
        else if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter)
            e_.Memo1->viewport()->setCursor(e_.Cb_stringa->isChecked() && !e_.Memo1->toPlainText().isEmpty()
                                                ? Qt::PointingHandCursor
                                                : Qt::IBeamCursor);
    }
    return QObject::eventFilter(watched, event);
}

void EntryAutoTypingPage::Memo1Click()
{
    const QStringList lines = MemoLines(e_.Memo1);
    // A text step is appended only when the first memo line is not empty, so a memo starting with
    // a blank line gives no step. The group tree is hidden on every click.
    if (e_.Cb_stringa->isChecked() && !lines.isEmpty() && !lines.first().isEmpty())
        Builder->AppendTextStep(CaretLine(e_.Memo1));
    if (e_.Tw1)
        e_.Tw1->hide();
}

void EntryAutoTypingPage::SbinstriClick()
{
    e_.Edlogin->setText(QString::fromLatin1(RecipeBuilder::kDefaultRecipe));
}

void EntryAutoTypingPage::SbpulClick()
{
    e_.EdSito->clear();
    e_.Memo1->clear();
    e_.Edlogin->clear();
    e_.EdUser->clear();
    Builder->Clear();
    e_.Edit1->Wipe();
    // The clear button empties the site, texts, recipe, user name and password, and blanks the
    // verdict.
    RecipeTester::ShowVerdict(TestFields(), RecipeTester::Verdict::None, icons_.get());
}

RecipeTestFields EntryAutoTypingPage::TestFields()
{
    RecipeTestFields f;
    f.site = e_.EdSito;
    f.recipe = e_.Edlogin;
    f.texts = e_.Memo1;
    // storedSplit makes the test see the texts in their stored form, not as the memo's raw lines.
    f.storedSplit = true;
    f.userName = e_.EdUser;
    // Held through QPointer, the lambda yields empty bytes once the password field is gone. It
    // reads the password only when the player asks for it.
    QPointer<TAklEdit> password(e_.Edit1);
    f.password = [password] { return password ? password->Password() : SecureBytes(); };
    f.Lab_test = Lab_test;
    f.Image2 = Image2;
    return f;
}

AutoTypeEngine::Outcome EntryAutoTypingPage::SbTestClick()
{
    return RecipeTester::Run(s_, TestFields(), icons_.get());
}

// Besides what the clear button empties, this also empties the word and identity fields and the
// temporary list.
void EntryAutoTypingPage::ClearEntryFields()
{
    e_.Edparola->clear();
    e_.EdIdent->clear();
    e_.EdSito->clear();
    e_.Memo1->clear();
    e_.Edlogin->clear();
    Builder->Clear();
    RecipeTester::ShowVerdict(TestFields(), RecipeTester::Verdict::None, icons_.get());
    e_.TabSheet3->Lv_list->clear();
    e_.EdUser->clear();
    e_.Edit1->Wipe();
}
