#pragma once

#include <QString>
#include <QStringList>

// The editing rules shared by the recipe window and the entry editor's auto-typing page: the
// instruction builder, a click on a text line, the default recipe, and the texts of a report
// or entry joined with "-" and cut again.
namespace RecipeBuilder {

inline constexpr int kInstructionCount = 20;
inline constexpr const char* kDefaultRecipe = "-sleep-5000-username-tab-1-password-enter-1-";
// What an empty site, user name or texts field holds in a card entry.
inline constexpr const char* kEmptyField = "----";

// The builder's item texts ("Sleep", "Testo", ... "Escape") and the token each inserts
// ("sleep-5000", "testo-0", ... "escape"); items 0..19.
QString InstructionText(int item);
QString InstructionToken(int item);

struct Edit {
    QString text;
    int caret = 0;
};

// Inserts the token of item at the caret: "----" is emptied first, the token gets a dash on each
// side that does not already have one, and the caret goes to the end of the text.
Edit InsertInstruction(const QString& recipe, int caret, int item);

// A click on text line `line`: "----" is emptied, then "-testo-<line>-" is appended (or the
// recipe becomes "testo-<line>-" when empty); the caret goes to the end.
Edit AppendTextStep(const QString& recipe, int line);

// Text lines as a report or an entry keeps them: each followed by "-", joined.
QString JoinTexts(const QStringList& lines);
// The stored form cut back into lines: at every "-", text after the last "-" dropped.
QStringList SplitTexts(const QString& joined);
// The first line that holds a "-" (which the joined form cannot keep), or -1.
int LineWithDash(const QStringList& lines);

// A card field that stands for "nothing" ("----") as empty; any other text unchanged.
QString FieldOrEmpty(const QString& field);

} // namespace RecipeBuilder
