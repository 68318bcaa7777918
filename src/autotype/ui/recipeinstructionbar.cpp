/*
 * Builds the instruction list, the repeat button and the quick-button grid for a recipe line edit,
 * and applies RecipeBuilder's edits to that edit. Every path (list choice, repeat, quick button)
 * ends in CbIstruClick, which asks RecipeBuilder for the new text and caret and writes both back.
 * AppendTextStep does the same for a memo line. CaretLine and MemoLines read a plain-text memo for
 * the host windows.
 */
#include "autotype/ui/recipeinstructionbar.h"

#include "autotype/recipebuilder.h"
#include "common/ui/iconcache.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>

RecipeInstructionBar::RecipeInstructionBar(QLineEdit* recipe, const QList<int>& quickItems, IconCache* icons,
                                           QWidget* parent)
    : QObject(parent), recipe_(recipe)
{
    CbIstru = new QComboBox(parent);
    CbIstru->setObjectName(QStringLiteral("CbIstru"));
    // Every instruction RecipeBuilder knows is listed in index order, so a list index is the
    // instruction number passed back to RecipeBuilder.
    for (int i = 0; i < RecipeBuilder::kInstructionCount; ++i) {
        if (icons)
            CbIstru->addItem(icons->Icon(kInstructionIcon), RecipeBuilder::InstructionText(i));
        else
            CbIstru->addItem(RecipeBuilder::InstructionText(i));
    }
    // No instruction is chosen at first, so Repeat does nothing until one is.
    CbIstru->setCurrentIndex(-1);
    Sb_repeat = new QPushButton(QStringLiteral("Repeat"), parent);
    Sb_repeat->setObjectName(QStringLiteral("Sb_repeat"));
    Gb_puls = new QGroupBox(parent);
    Gb_puls->setObjectName(QStringLiteral("Gb_puls"));
    auto* grid = new QGridLayout(Gb_puls);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setSpacing(2);
    // Up to seven buttons go in one row; more wrap at five columns. With ten buttons there are two
    // rows of five, and the eighth (i = 7) lands at row 1, column 2.
    const int columns = quickItems.size() > 7 ? 5 : static_cast<int>(quickItems.size());
    for (int i = 0; i < quickItems.size(); ++i) {
        const int item = quickItems.at(i);
        auto* button = new QPushButton(RecipeBuilder::InstructionText(item), Gb_puls);
        button->setObjectName(QStringLiteral("LMDSpeedButton%1").arg(i + 1));
        button->setAutoDefault(false);
        grid->addWidget(button, i / columns, i % columns);
        quickButtons.append(button);
        // item is captured by value, so each button keeps its own instruction.
        connect(button, &QPushButton::clicked, this, [this, item] { ChooseQuick(item); });
    }
    Sb_repeat->setAutoDefault(false);
    connect(CbIstru, &QComboBox::activated, this, [this] { CbIstruClick(); });
    connect(Sb_repeat, &QPushButton::clicked, this, [this] { Sb_repeatClick(); });
}

void RecipeInstructionBar::CbIstruClick()
{
    const int item = CbIstru->currentIndex();
    // beforeInsert runs even when nothing will be inserted.
    if (beforeInsert)
        beforeInsert();
    if (item < 0)
        return;
    Sb_repeat->setText(RecipeBuilder::InstructionText(item));
    // The edit is computed from the current text and caret. The returned caret is set after
    // setText, which would otherwise leave the caret at the end.
    const RecipeBuilder::Edit e = RecipeBuilder::InsertInstruction(recipe_->text(), recipe_->cursorPosition(), item);
    recipe_->setText(e.text);
    recipe_->setFocus();
    recipe_->setCursorPosition(e.caret);
}

void RecipeInstructionBar::Sb_repeatClick()
{
    if (CbIstru->currentIndex() >= 0)
        CbIstruClick();
}

void RecipeInstructionBar::ChooseQuick(int item)
{
    // Insertion happens only when the list shows an item after the change, so an item the list
    // does not hold inserts nothing.
    CbIstru->setCurrentIndex(item);
    if (CbIstru->currentIndex() >= 0)
        CbIstruClick();
}

void RecipeInstructionBar::Clear()
{
    CbIstru->setCurrentIndex(-1);
    Sb_repeat->setText(QStringLiteral("Repeat"));
}

void RecipeInstructionBar::AppendTextStep(int line)
{
    const RecipeBuilder::Edit e = RecipeBuilder::AppendTextStep(recipe_->text(), line);
    recipe_->setText(e.text);
    recipe_->setFocus();
    recipe_->setCursorPosition(e.caret);
}

int CaretLine(const QPlainTextEdit* memo)
{
    return memo->textCursor().blockNumber();
}

QStringList MemoLines(const QPlainTextEdit* memo)
{
    const QString text = memo->toPlainText();
    // Splitting an empty string would give one empty line, so an empty memo gives no lines
    // instead. "a\nb\n" gives "a", "b" and "".
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}
