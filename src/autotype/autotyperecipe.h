#pragma once

#include <QString>
#include <QStringList>

// The auto-typing recipe language: dash-separated keywords, some followed by a decimal
// argument, compiled into numbered steps ("4 3" is code 4 with argument 3, "2" is code 2).
class AutoTypeRecipe {
public:
    enum Code {
        Testo = 1, Username, Password, Tab, Enter, Space, Sleep, ShiftF4, Down, Up, Left, Right, Bksp,
        Delete, Home, End, Pgdn, Pgup, Break, Escape,
    };

    // The step code of a keyword (lower case), 0 for any other token.
    static int KeywordCode(const QString& token);
    static QString Keyword(int code);
    // Codes 1 and 4 to 13 take an argument.
    static bool TakesArgument(int code);

    // The recipe with a "-" appended unless it already ends with one.
    static QString Terminated(const QString& recipe);
    // The tokens between the dashes, ASCII letters lower-cased; text after the last "-" is dropped
    // and consecutive dashes give empty tokens.
    static QStringList Tokenize(const QString& recipe);
    // The steps of the tokens. False when a keyword that takes an argument is the last token or
    // is followed by an empty token; steps then holds what was compiled before it.
    static bool Compile(const QStringList& tokens, QStringList* steps);
    // True when every step has a well-formed argument where one is needed and there are steps.
    static bool Validate(const QStringList& steps);

    // The code of a step line, and its argument text (after the first blank; empty when none).
    static int StepCode(const QString& step);
    static QString StepArgument(const QString& step);
};
