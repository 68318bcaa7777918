#pragma once

#include <QString>

class RandomSource;

// The decoy text typed against keystroke loggers: random pieces of digits, capital letters,
// the small letters a to d and blanks (the only characters the pool draws keep), never a
// character that the keystroke sender reads as a command.
class DecoyText {
public:
    static constexpr int kPoolLimit = 62;
    static constexpr int kLongestBurst = 49;

    explicit DecoyText(RandomSource& random);

    // The pool: up to 62 characters.
    QString Pool();
    // The burst after a focus or a typed character: the pool cut to a drawn length (0 to 49).
    QString Burst();
    // The text of one click on the keylogger-confusion slider: a whole pool.
    QString SliderText() { return Pool(); }
    // The slider's place at every show: 0 to 8.
    int SliderPosition();

    static bool IsDecoyCharacter(QChar c);

private:
    QString Draws();

    RandomSource& random_;
};
