#pragma once

#include "crypto/securebytes.h"

class RandomSource;

#include <memory>

class TLbRijndael;

// The text of a protected password field, kept only encrypted: AES-256 in CBC mode (a fresh
// seed block at every encryption) under a key of the field's own, drawn from the random source
// when the field is made or emptied and wiped when it is let go. The key never depends on
// the text. Every edit decrypts into wiped memory, changes the clear bytes at the position the
// field gives and encrypts again at once.
//
// Characters are Windows-1252 bytes, one per character, so positions in the field's visible
// placeholders are positions in the text. The text never exceeds kMaxLength characters.
class ProtectedText {
public:
    static constexpr int kMaxLength = 40;

    // Where an edit applies: a selection, or the caret alone when length is 0.
    struct Spot {
        int start = 0;
        int length = 0;
    };
    enum class Outcome {
        Done,         // changed; caret is where the caret goes now
        Unchanged,    // nothing to do (full field, Backspace at 0, Delete at the end)
        CipherFailed, // the text could not be decrypted or encrypted: it has been emptied
    };
    struct Result {
        Outcome outcome = Outcome::Unchanged;
        int caret = 0;
    };

    ProtectedText();
    // Where the random key and the cipher's seed bytes come from (the system's unless set).
    void SetRandomSource(RandomSource& source);
    ~ProtectedText();
    ProtectedText(const ProtectedText&) = delete;
    ProtectedText& operator=(const ProtectedText&) = delete;

    int Length() const { return length_; }
    bool IsEmpty() const { return length_ == 0; }

    // The editing keys: a character replaces the selection (or goes in at the caret) unless the
    // field is full with nothing selected; Backspace removes the selection or the character
    // before the caret; Delete the selection or the character after it.
    Result Type(Spot spot, std::uint8_t character);
    Result Backspace(Spot spot);
    Result Delete(Spot spot);
    // Puts a run of characters in place of the spot (the grid insertion, the confirmation
    // fill); refused as a whole when the result would be longer than kMaxLength.
    Result Insert(Spot spot, ByteView characters);
    // Reverses the selected characters, or the whole text with nothing selected.
    Result Reverse(Spot spot);

    // A whole password put in by a program path; false (and emptied) on a cipher failure or
    // when it is longer than kMaxLength.
    bool Assign(ByteView clear);
    // Empties the field under a new key.
    void Clear();
    // Exchanges text and key with another field (a text prepared aside goes in as a whole).
    void Swap(ProtectedText& other) noexcept;
    // Wipes text and key; the next edit starts with a new key.
    void Wipe();

    // The clear text for a consumer, in wiped memory; false on a cipher failure.
    bool Reveal(SecureBytes& clear) const;

    // The encrypted copy as it is held, and putting back a copy of this field (tests use it to
    // stand for memory damaged between two edits).
    const SecureBytes& CipherText() const { return cipher_; }
    void SetCipherText(const SecureBytes& cipher) { cipher_ = cipher; }

private:
    Result Edit(Spot spot, ByteView insert, int removeBefore, int removeAfter);
    bool Store(const SecureBytes& clear);
    bool EnsureKey();

    std::unique_ptr<TLbRijndael> aes_;
    bool keyed_ = false;
    SecureBytes cipher_;
    int length_ = 0;
};
