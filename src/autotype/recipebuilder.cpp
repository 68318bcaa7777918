/*
 * Edits auto-typing recipes, which are dash-separated token strings, for the instruction builder
 * and for clicks on text lines. It also converts between lists of text lines and their stored
 * joined form. Both edit functions first turn the "----" placeholder into an empty recipe, then
 * return the new text with the caret at its end. Storage encoding is left to EntryRecord, and the
 * dash check to the entry editor's storability rule.
 */
#include "autotype/recipebuilder.h"

#include "card/entryrecord.h"
#include "workspace/entryeditorlogic.h"

#include <algorithm>
#include <array>

namespace {

struct Instruction {
    const char* text;
    const char* token;
};

// Builder item i is entry i; the array is sized by kInstructionCount, the bound both lookups test
// before indexing.
constexpr std::array<Instruction, RecipeBuilder::kInstructionCount> kInstructions = {{
    {"Sleep", "sleep-5000"}, {"Testo", "testo-0"}, {"Tab", "tab-1"}, {"Username", "username"},
    {"Password", "password"}, {"Enter", "enter-1"}, {"Delete", "delete"}, {"Space", "space-1"},
    {"Shift + F4", "shift+f4-1"}, {"Up", "up-1"}, {"Down", "down-1"}, {"Left", "left-1"},
    {"Right", "right-1"}, {"Backspace", "bksp-1"}, {"Home", "home"}, {"End", "end"},
    {"Pgdn", "pgdn"}, {"Pgup", "pgup"}, {"Break", "break"}, {"Escape", "escape"},
}};

const QLatin1Char kDash('-');

QString EmptiedIfPlaceholder(const QString& recipe)
{
    return recipe == QLatin1String(RecipeBuilder::kEmptyField) ? QString() : recipe;
}

} // namespace

QString RecipeBuilder::InstructionText(int item)
{
    return item >= 0 && item < kInstructionCount ? QString::fromLatin1(kInstructions[static_cast<std::size_t>(item)].text)
                                                 : QString();
}

QString RecipeBuilder::InstructionToken(int item)
{
    return item >= 0 && item < kInstructionCount ? QString::fromLatin1(kInstructions[static_cast<std::size_t>(item)].token)
                                                 : QString();
}

RecipeBuilder::Edit RecipeBuilder::InsertInstruction(const QString& recipe, int caret, int item)
{
    const QString text = EmptiedIfPlaceholder(recipe);
    // A placeholder recipe is replaced whole, so a caret counted in it means nothing and the token
    // goes at the start.
    if (text != recipe)
        caret = 0;
    caret = std::clamp(caret, 0, static_cast<int>(text.size()));
    const QString before = text.left(caret);
    const QString after = text.mid(caret);
    QString token = InstructionToken(item);
    // Dashes separate tokens: at caret 10 in "sleep-5000", item 2 gives "sleep-5000" + "-tab-1-" =
    // "sleep-5000-tab-1-"; a side that already has a dash gets none added.
    if (!before.endsWith(kDash))
        token.prepend(kDash);
    if (!after.startsWith(kDash))
        token.append(kDash);
    Edit e{before + token + after, 0};
    // The caret lands at the end of the whole text, not right after the inserted token.
    e.caret = static_cast<int>(e.text.size());
    return e;
}

RecipeBuilder::Edit RecipeBuilder::AppendTextStep(const QString& recipe, int line)
{
    QString text = EmptiedIfPlaceholder(recipe);
    if (text.isEmpty())
        text = QStringLiteral("testo-%1-").arg(line);
    else
        text += QStringLiteral("-testo-%1-").arg(line);
    return Edit{text, static_cast<int>(text.size())};
}

QString RecipeBuilder::JoinTexts(const QStringList& lines)
{
    // An empty list stays an empty string instead of going through the encoder.
    return lines.isEmpty() ? QString() : EntryRecord::EncodeTypingTexts(lines);
}

QStringList RecipeBuilder::SplitTexts(const QString& joined)
{
    // What follows the last dash (all of it when there is none) is dropped.
    return EntryRecord::DecodeTypingTexts(joined.left(joined.lastIndexOf(kDash) + 1));
}

// Returns the first line the entry editor's storability rule rejects; -1 when every line passes,
// and also for an empty list.
int RecipeBuilder::LineWithDash(const QStringList& lines)
{
    for (int i = 0; i < lines.size(); ++i)
        if (!EntryEditorLogic::TypingLineStorable(lines.at(i)))
            return i;
    return -1;
}

QString RecipeBuilder::FieldOrEmpty(const QString& field)
{
    return field == QLatin1String(kEmptyField) ? QString() : field;
}
