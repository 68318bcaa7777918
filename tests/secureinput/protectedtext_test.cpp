/*
 * Checks three parts of the secure input with GoogleTest. ProtectedText keeps a field's text as
 * cipher text only, and edits it by caret or selection within a 40-character limit. DecoyText
 * draws a random pool, bursts and slider text from its own alphabet within set lengths.
 * GridLayout's random fills place each grid's characters exactly once. The two helpers put text in
 * through Assign and read it back through Reveal, so each edit test checks both the outcome
 * reported and the clear text that decrypts afterwards.
 */
#include "crypto/cryptoerror.h"
#include "crypto/randomsource.h"
#include "crypto/tlbrijndael.h"
#include "secureinput/decoytext.h"
#include "secureinput/gridlayout.h"
#include "secureinput/protectedtext.h"
#include "support/testrandomsources.h"

#include <gtest/gtest.h>

#include <QSet>

#include <string>

namespace {

// Decrypts the field into a string. A failed Reveal fails the test without stopping it, and
// whatever Reveal left in the buffer is still returned.
std::string Clear(const ProtectedText& text)
{
    SecureBytes clear;
    EXPECT_TRUE(text.Reveal(clear));
    return std::string(clear.begin(), clear.end());
}

// A fatal assertion only returns from this void helper, so a refused Assign lets the calling test
// go on with the field as it was.
void Put(ProtectedText& text, const std::string& s)
{
    ASSERT_TRUE(text.Assign(AsBytes(s)));
}

} // namespace

// The editing rules, each from a text and a caret or selection.
TEST(ProtectedText, EditingRules)
{
    // Each operation maps onto one ProtectedText editing method in the switch below.
    enum Op { Type, Backspace, Delete, Reverse };
    struct Case {
        const char* name;
        std::string before;
        // Read here as a start and a count of selected characters: {1, 2} over "abcde" covers
        // "bc", and {2, 0} is a bare caret before "c".
        ProtectedText::Spot spot;
        Op op;
        char c;
        std::string after;
        // The caret after the edit, checked only when the outcome is Done.
        int caret;
        ProtectedText::Outcome outcome;
    };
    using O = ProtectedText::Outcome;
    // Forty characters fill the field to its limit.
    const std::string full(40, 'x');
    // Worked cases: typing 'x' over {1, 2} of "abcde" removes "bc" and leaves the caret after the
    // 'x', at 2. Reverse with no selection turns the whole text and puts the caret at its end (5);
    // with {1, 3} only "bcd" turns and the caret stays at 1. A full field still takes a character
    // over a selection: 40 - 3 + 1 = 38.
    const Case cases[] = {
        {"type into empty", "", {0, 0}, Type, 'a', "a", 1, O::Done},
        {"type in the middle", "abcd", {2, 0}, Type, 'X', "abXcd", 3, O::Done},
        {"type over two selected", "abcde", {1, 2}, Type, 'x', "axde", 2, O::Done},
        {"type a blank", "ab", {2, 0}, Type, ' ', "ab ", 3, O::Done},
        {"full field refuses", full, {40, 0}, Type, 'y', full, 40, O::Unchanged},
        {"full field takes a character over a selection", full, {0, 3}, Type, 'y', "y" + full.substr(3), 1, O::Done},
        {"backspace before the caret", "abc", {2, 0}, Backspace, 0, "ac", 1, O::Done},
        {"backspace at 0", "abc", {0, 0}, Backspace, 0, "abc", 0, O::Unchanged},
        {"backspace a selection", "abcde", {1, 3}, Backspace, 0, "ae", 1, O::Done},
        {"backspace in a full field", full, {40, 0}, Backspace, 0, full.substr(1), 39, O::Done},
        {"delete after the caret", "abc", {1, 0}, Delete, 0, "ac", 1, O::Done},
        {"delete at the end", "abc", {3, 0}, Delete, 0, "abc", 3, O::Unchanged},
        {"delete a selection", "abcde", {0, 2}, Delete, 0, "cde", 0, O::Done},
        {"reverse all", "abcde", {2, 0}, Reverse, 0, "edcba", 5, O::Done},
        {"reverse the middle three", "abcde", {1, 3}, Reverse, 0, "adcbe", 1, O::Done},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        ProtectedText text;
        // An empty before is never assigned, so the first case types into a field that was never
        // given text.
        if (!t.before.empty())
            Put(text, t.before);
        ProtectedText::Result r;
        switch (t.op) {
        // Type takes a byte, not a char.
        case Type: r = text.Type(t.spot, static_cast<std::uint8_t>(t.c)); break;
        case Backspace: r = text.Backspace(t.spot); break;
        case Delete: r = text.Delete(t.spot); break;
        case Reverse: r = text.Reverse(t.spot); break;
        }
        EXPECT_EQ(r.outcome, t.outcome);
        // An Unchanged edit has no caret to compare.
        if (r.outcome == O::Done) {
            EXPECT_EQ(r.caret, t.caret);
        }
        EXPECT_EQ(Clear(text), t.after);
        // Length must agree with the decrypted text, not just with the outcome.
        EXPECT_EQ(text.Length(), static_cast<int>(t.after.size()));
    }
}

// After each typed character the cipher text must hold no run of the clear text. It must also
// differ from every earlier cipher text, even though "Zq7!" is typed twice.
TEST(ProtectedText, HoldsNoClearTextAndChangesCipherAtEveryEdit)
{
    ProtectedText text;
    QSet<QByteArray> seen;
    const std::string typed = "Zq7!Zq7!";
    for (std::size_t i = 0; i < typed.size(); ++i) {
        ASSERT_EQ(text.Type({static_cast<int>(i), 0}, static_cast<std::uint8_t>(typed[i])).outcome,
                  ProtectedText::Outcome::Done);
        // Copied into a QByteArray so it can be searched and kept in a set.
        const QByteArray cipher(reinterpret_cast<const char*>(text.CipherText().data()),
                                static_cast<qsizetype>(text.CipherText().size()));
        EXPECT_FALSE(cipher.contains("Zq7")) << i;
        EXPECT_FALSE(seen.contains(cipher));
        seen.insert(cipher);
    }
    EXPECT_EQ(Clear(text), typed);
}

// Each field has a key of its own from the random source: never one derived from the text
// (as when a shared cipher was keyed from the text typed so far), never the key of another
// field holding the same text.
TEST(ProtectedText, KeyIsRandomPerFieldAndNotFromTheText)
{
    // Two fields given the same text keystroke by keystroke.
    ProtectedText a, b;
    const std::string typed = "secret";
    for (std::size_t i = 0; i < typed.size(); ++i) {
        (void)a.Type({static_cast<int>(i), 0}, static_cast<std::uint8_t>(typed[i]));
        (void)b.Type({static_cast<int>(i), 0}, static_cast<std::uint8_t>(typed[i]));
    }
    // Keys a separate cipher from a passphrase and tries to open a field's cipher text with it; a
    // CryptoError from DecryptBytes counts as not opening.
    auto opens = [](const TLbRijndael& rdl, const ProtectedText& t) {
        try {
            const SecureBytes clear = rdl.DecryptBytes(AsBytes(t.CipherText()));
            return std::string(clear.begin(), clear.end()) == "secret";
        } catch (const CryptoError&) {
            return false;
        }
    };
    // The guesses are the full text, the text typed one keystroke earlier, and the empty
    // passphrase.
    for (const std::string& guess : {std::string("secre"), std::string("secret"), std::string()}) {
        // A fresh cipher for each guess, so no key carries over between tries.
        TLbRijndael rdl(cmCBC, ks256);
        rdl.KeyFromPassphrase(AsBytes(guess));
        EXPECT_FALSE(opens(rdl, a)) << guess;
    }
    // b's cipher text put into a is not a's: it does not decrypt to the text.
    const SecureBytes aCipher = a.CipherText();
    // b's cipher text, under b's key, is handed to a.
    a.SetCipherText(b.CipherText());
    SecureBytes clear;
    // Passes whether Reveal fails or yields some other text.
    EXPECT_FALSE(a.Reveal(clear) && std::string(clear.begin(), clear.end()) == "secret");
    // With its own cipher text back, a opens again, so the swap did not disturb its key.
    a.SetCipherText(aCipher);
    EXPECT_EQ(Clear(a), "secret");

    // Emptying draws a new key: the old cipher text no longer opens.
    a.Clear();
    (void)a.Type({0, 0}, 's');
    // The old six-character cipher text under the new key must not reveal as the one character now
    // typed.
    a.SetCipherText(aCipher);
    EXPECT_FALSE(a.Reveal(clear) && clear.size() == 1);
}

// A cipher text cut short makes the next edit fail with CipherFailed and leaves the field empty,
// with no cipher text kept.
TEST(ProtectedText, DamagedCipherTextFailsAndEmpties)
{
    ProtectedText text;
    Put(text, "abcdef");
    SecureBytes damaged = text.CipherText();
    // Dropping the last three bytes.
    damaged.resize(damaged.size() - 3);
    text.SetCipherText(damaged);
    const ProtectedText::Result r = text.Type({6, 0}, 'g');
    EXPECT_EQ(r.outcome, ProtectedText::Outcome::CipherFailed);
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_TRUE(text.CipherText().empty());
}

// An input that would pass 40 characters is refused whole, not trimmed: 39 + 2 = 41 is Unchanged,
// 39 + 1 = 40 is Done. A refused Assign leaves the field empty.
TEST(ProtectedText, InsertAndAssignKeepTheLimit)
{
    ProtectedText text;
    EXPECT_FALSE(text.Assign(AsBytes(std::string(41, 'a'))));
    EXPECT_TRUE(text.IsEmpty());
    Put(text, std::string(39, 'a'));
    EXPECT_EQ(text.Insert({39, 0}, AsBytes(std::string("bc"))).outcome, ProtectedText::Outcome::Unchanged);
    EXPECT_EQ(text.Insert({39, 0}, AsBytes(std::string("b"))).outcome, ProtectedText::Outcome::Done);
    EXPECT_EQ(text.Length(), 40);
}

TEST(DecoyText, AlphabetAndLengths)
{
    SeededRandomSource random(7);
    DecoyText decoys(random);
    QSet<int> lengths;
    // Two thousand draws, so both burst lengths 0 and 30 are expected to turn up, not only be
    // bounded.
    for (int i = 0; i < 2000; ++i) {
        const QString pool = decoys.Pool();
        const QString burst = decoys.Burst();
        const QString slider = decoys.SliderText();
        // The pool is always full: draws go on until 62 characters are kept.
        EXPECT_EQ(pool.size(), DecoyText::kPoolLimit);
        // Slider text may be shorter than the pool, but never longer.
        EXPECT_LE(slider.size(), DecoyText::kPoolLimit);
        EXPECT_LE(burst.size(), DecoyText::kLongestBurst);
        lengths.insert(static_cast<int>(burst.size()));
        for (QChar c : pool + burst + slider) {
            ASSERT_TRUE(DecoyText::IsDecoyCharacter(c)) << int(c.unicode());
            // Nothing the keystroke sender would read as a command.
            ASSERT_FALSE(QStringLiteral("+^%~(){}").contains(c));
        }
        // Slider positions stay within 0 to 8.
        const int position = decoys.SliderPosition();
        EXPECT_GE(position, 0);
        EXPECT_LE(position, 8);
    }
    EXPECT_TRUE(lengths.contains(0));
    EXPECT_TRUE(lengths.contains(30));
}

// For each grid, checks the shape's cell count, the characters and blank cells, and that every
// fill is a permutation of those characters. It also checks that five fills from one source all
// differ.
TEST(GridLayout, EveryFillHoldsEachCharacterOnceAndVaries)
{
    struct Case {
        GridLayout::Grid grid;
        int cells;
        // Cells holding an empty string, counted among the grid's characters.
        int empty;
    };
    const Case cases[] = {
        {GridLayout::Digits, 14, 4}, {GridLayout::Lower, 26, 0}, {GridLayout::Upper, 40, 14},
        {GridLayout::Special, 40, 0}, {GridLayout::Extended, 100, 16},
    };
    SeededRandomSource random(3);
    for (const Case& t : cases) {
        SCOPED_TRACE(t.cells);
        const GridLayout::Shape shape = GridLayout::ShapeOf(t.grid);
        // Columns times rows must equal the characters listed, blanks included.
        EXPECT_EQ(shape.columns * shape.rows, t.cells);
        QList<QString> sorted = GridLayout::Characters(t.grid);
        ASSERT_EQ(sorted.size(), t.cells);
        EXPECT_EQ(sorted.count(QString()), t.empty);
        for (const QString& c : sorted)
            EXPECT_LE(c.size(), c == QStringLiteral("\u00af ") ? 2 : 1);
        // Sorted once, so each sorted fill compared with it proves the same characters, each once.
        std::sort(sorted.begin(), sorted.end());
        QSet<QList<QString>> layouts;
        for (int i = 0; i < 5; ++i) {
            QList<QString> fill = GridLayout::Fill(t.grid, random);
            layouts.insert(fill);
            std::sort(fill.begin(), fill.end());
            EXPECT_EQ(fill, sorted);
        }
        // Five distinct layouts show the fill is drawn anew on each call.
        EXPECT_EQ(layouts.size(), 5);
    }
    // The blank of the special grid is a character like the others.
    EXPECT_TRUE(GridLayout::Characters(GridLayout::Special).contains(QStringLiteral(" ")));
    // The extended grid has the capital O with a stroke (no small one) and the macron with its blank.
    const QList<QString>& extended = GridLayout::Characters(GridLayout::Extended);
    EXPECT_TRUE(extended.contains(QStringLiteral("\u00d8")));
    EXPECT_FALSE(extended.contains(QStringLiteral("\u00f8")));
    EXPECT_TRUE(extended.contains(QStringLiteral("\u00af ")));
}
