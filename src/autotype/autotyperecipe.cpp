/*
 * Turns a dash-separated recipe into numbered step lines and checks them. Tokenize splits and
 * lower-cases the text, Compile maps each token to its code by its position in kKeywords and
 * appends the next token as the argument when it starts with a digit, and Validate then checks the
 * arguments. StepCode and StepArgument split a step line back apart. Terminated must come before
 * Tokenize, or the last token is lost.
 */
#include "autotype/autotyperecipe.h"

#include <array>

namespace {

// The position is the code: entry i has code i + 1, matching the Code enum, so reordering or
// inserting here renumbers every compiled step.
constexpr std::array<const char*, 20> kKeywords{
    "testo", "username", "password", "tab",  "enter", "space", "sleep", "shift+f4", "down",  "up",
    "left",  "right",    "bksp",     "delete", "home", "end",  "pgdn",  "pgup",     "break", "escape",
};

bool IsDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool AllDigitsFrom(const QString& s, int from)
{
    for (int i = from; i < s.size(); ++i) {
        if (!IsDigit(s.at(i)))
            return false;
    }
    return true;
}

} // namespace

int AutoTypeRecipe::KeywordCode(const QString& token)
{
    for (std::size_t i = 0; i < kKeywords.size(); ++i) {
        if (token == QLatin1String(kKeywords[i]))
            return static_cast<int>(i) + 1;
    }
    return 0;
}

QString AutoTypeRecipe::Keyword(int code)
{
    if (code < 1 || code > static_cast<int>(kKeywords.size()))
        return {};
    return QLatin1String(kKeywords[static_cast<std::size_t>(code - 1)]);
}

bool AutoTypeRecipe::TakesArgument(int code)
{
    // Codes 1 and 4 to 13, as Validate's two ranges assume.
    return code == Testo || (code >= Tab && code <= Bksp);
}

QString AutoTypeRecipe::Terminated(const QString& recipe)
{
    if (recipe.endsWith(QLatin1Char('-')))
        return recipe;
    return recipe + QLatin1Char('-');
}

QStringList AutoTypeRecipe::Tokenize(const QString& recipe)
{
    QStringList tokens;
    QString current;
    // Tokens are closed only by a dash: "tab-3" gives ["tab"], while "tab-3-" gives ["tab", "3"].
    for (QChar c : recipe) {
        if (c == QLatin1Char('-')) {
            tokens.append(current);
            current.clear();
        } else {
            // Adding 32 maps 'A'–'Z' to 'a'–'z'; every other character is kept as it is.
            current.append((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ? QChar(c.unicode() + 32) : c);
        }
    }
    return tokens;
}

bool AutoTypeRecipe::Compile(const QStringList& tokens, QStringList* steps)
{
    steps->clear();
    for (int i = 0; i < tokens.size(); ++i) {
        const int code = KeywordCode(tokens[i]);
        // Argument tokens such as "3" have code 0 and are skipped here, so they never become steps
        // of their own.
        if (code == 0)
            continue;
        if (!TakesArgument(code)) {
            steps->append(QString::number(code));
            continue;
        }
        if (i + 1 >= tokens.size() || tokens[i + 1].isEmpty())
            return false;
        const QString& next = tokens[i + 1];
        // ["tab", "3"] gives "4 3". ["tab", "x"] gives a bare "4", which compiles but fails
        // Validate because it is shorter than three characters.
        steps->append(IsDigit(next.at(0)) ? QString::number(code) + QLatin1Char(' ') + next : QString::number(code));
    }
    return true;
}

bool AutoTypeRecipe::Validate(const QStringList& steps)
{
    if (steps.isEmpty())
        return false;
    for (const QString& step : steps) {
        const int code = StepCode(step);
        // The digits start after "n " for one-digit codes and after "nn " for two-digit ones.
        if (code == Testo || (code >= Tab && code <= Down)) {
            // "4 3" has size 3 and digits from index 2, so it passes; "4 3a" fails.
            if (step.size() < 3 || !AllDigitsFrom(step, 2))
                return false;
        } else if (code >= Up && code <= Bksp) {
            if (step.size() < 3 || !AllDigitsFrom(step, 3))
                return false;
        }
    }
    return true;
}

int AutoTypeRecipe::StepCode(const QString& step)
{
    const int blank = step.indexOf(QLatin1Char(' '));
    // toInt returns 0 for text that is not a number, the same value KeywordCode gives unknown
    // tokens.
    return (blank < 0 ? step : step.left(blank)).toInt();
}

QString AutoTypeRecipe::StepArgument(const QString& step)
{
    const int blank = step.indexOf(QLatin1Char(' '));
    return blank < 0 ? QString() : step.mid(blank + 1);
}
