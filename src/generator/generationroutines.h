#pragma once

#include "generator/bufferedrandomsource.h"

#include <QString>

#include <vector>

// The generation routines of the generator: one per class code (`GeneratePassword<code>`, reached
// through GeneratePassword(code)), the work lists they fill and the class-coverage fixes
// (`EnsureClasses<code>`, reached through EnsureClasses(code)).
//
// A routine draws characters of its classes, keeps each once, drops characters that stand next to a
// neighbour by character code and then by keyboard position (the routines over both letter cases
// fold case first) and writes the first `Spn_Max` survivors into `Edit1`. An attempt whose survivors
// cannot fill the length (or, for the routines that repeat, do not reach the class code's largest
// length) is drawn again, at most kMaxAttempts times. Short passwords of two or more classes then
// get the coverage fix. Every draw comes from the RandomSource given.
class GenerationRoutines {
public:
    static constexpr int kMaxAttempts = 10000;

    enum class Outcome {
        Done,
        UnknownCode,       // not one of the 31 class codes; nothing generated
        AttemptsExhausted, // no attempt filled the length; `Edit1` stays empty
    };

    // One entry of a work list: its number (a `ListBox2` code, a keyboard number or a folded
    // number, as the list holds) and the `ListBox1` row of its character.
    struct Entry {
        int number;
        int row;
    };

    // The work lists of one attempt, in the order the routine fills them. Lists a routine does
    // not use stay empty.
    struct WorkLists {
        std::vector<Entry> pool;          // codes of the drawn rows, ascending (ListBox3)
        std::vector<Entry> drawn;         // every draw (ListBox4; digit routine: ListBox3)
        std::vector<Entry> distinct;      // each drawn code at its first occurrence
        std::vector<Entry> codeAccepted;  // code-neighbour filter
        std::vector<Entry> codeRejected;
        std::vector<Entry> caseDistinct;  // case folding: one character per letter, any case
        std::vector<Entry> foldedAccepted; // keyboard-neighbour filter over folded numbers
        std::vector<Entry> foldedRejected;
        std::vector<Entry> keyboard;      // keyboard entries of the surviving characters
        std::vector<Entry> finalList;     // the survivors the password is taken from
        std::vector<Entry> keyboardRejected;
    };

    explicit GenerationRoutines(RandomSource& random);
    ~GenerationRoutines();

    // The length setting L (5 .. 40, at most the class code's largest length).
    int Spn_Max = 5;
    // The generated password.
    QString Edit1;

    // Empties `Edit1` and every work list (wiping what they held).
    void ResetWorkLists();

    // Runs the routine of a class code (1, 2, ..., 12345).
    [[nodiscard]] Outcome GeneratePassword(int classCode);

    // The coverage fix of a class code on `Edit1` as it stands (no length check; codes without a
    // fix leave it unchanged).
    void EnsureClasses(int classCode);
    // The lengths for which the routine of classCode runs its fix: 5 .. this; 0 when it has none.
    static int FixLastLength(int classCode);

    // The source the passwords are drawn from, a block of the given source at a time: what
    // else is drawn with each password (the dictionary suggestion) is drawn from it too.
    RandomSource& Random() { return random_; }

    const WorkLists& Lists() const { return lists_; }
    // The numbers of the final-list entries the password was taken from (its first L entries),
    // in order: codes for the digit and extended routines, keyboard numbers for the others.
    std::vector<int> UsedNumbers() const;
    // Attempts the last GeneratePassword made.
    int Attempts() const { return attempts_; }
    // The password before the fix (for the self-checks and the tests).
    const QString& Unfixed() const { return unfixed_; }

    // Two numbers are neighbours when they differ by less than 2.
    static bool Neighbours(int a, int b) { return a - b < 2 && b - a < 2; }

    // One row of the member table (defined with the table).
    struct Routine;

private:
    bool Attempt(const Routine& routine);
    void DrawFromPool(const Routine& routine);
    bool FilteredAttempt(const Routine& routine);
    int Draw(int bound);

    BufferedRandomSource random_;
    WorkLists lists_;
    QString unfixed_;
    int attempts_ = 0;
};
