/*
 * Holds the field's text only as AES cipher text plus its clear length. Every edit reveals the
 * clear bytes, reshapes them and stores them encrypted again, and any cipher failure empties the
 * field. Emptying wipes the key and draws a new one.
 */
#include "secureinput/protectedtext.h"

#include "crypto/cryptoerror.h"
#include "crypto/tlbrijndael.h"

#include <algorithm>
#include <utility>

ProtectedText::ProtectedText() : aes_(std::make_unique<TLbRijndael>(cmCBC, ks256))
{
    EnsureKey();
}

void ProtectedText::SetRandomSource(RandomSource& source)
{
    aes_->SetRandomSource(source);
}

ProtectedText::~ProtectedText()
{
    Wipe();
}

bool ProtectedText::EnsureKey()
{
    // keyed_ stays false when randomness fails, so Store refuses and empties the field until a
    // later call gets a key.
    if (!keyed_) {
        try {
            aes_->RandomKey();
            keyed_ = true;
        } catch (const CryptoError&) {
            // No key without randomness: the next edit tries again and fails meanwhile.
        }
    }
    return keyed_;
}

bool ProtectedText::Reveal(SecureBytes& clear) const
{
    clear.clear();
    // An empty field decrypts nothing, so it can be revealed even without a key.
    if (length_ == 0)
        return true;
    try {
        clear = aes_->DecryptBytes(AsBytes(cipher_));
    } catch (const CryptoError&) {
        clear.clear();
        return false;
    }
    // The format carries no check value: a length that does not match is damage.
    if (clear.size() != static_cast<std::size_t>(length_)) {
        clear.clear();
        return false;
    }
    return true;
}

bool ProtectedText::Store(const SecureBytes& clear)
{
    if (clear.empty()) {
        Clear();
        return true;
    }
    if (!EnsureKey()) {
        Clear();
        return false;
    }
    try {
        cipher_ = aes_->EncryptBytes(AsBytes(clear));
    } catch (const CryptoError&) {
        Clear();
        return false;
    }
    // Set only after encryption succeeds, so length_ matches the bytes just encrypted.
    length_ = static_cast<int>(clear.size());
    return true;
}

ProtectedText::Result ProtectedText::Edit(Spot spot, ByteView insert, int removeBefore, int removeAfter)
{
    SecureBytes clear;
    if (!Reveal(clear)) {
        Clear();
        return {Outcome::CipherFailed, 0};
    }
    const int size = static_cast<int>(clear.size());
    int start = std::clamp(spot.start, 0, size);
    // A negative length means a bare caret; a selection running past the end is cut off there.
    int end = std::clamp(spot.start + std::max(spot.length, 0), start, size);
    // With the caret at 2 in "abcde", Backspace removes 1 to 2 and leaves the caret at 1; Delete
    // removes 2 to 3 and leaves it at 2.
    if (start == end) {
        start = std::max(0, start - removeBefore);
        end = std::min(size, end + removeAfter);
    }
    // A full field of 40 still takes a typed character over a one-character selection: 40 - 1 + 1
    // = 40.
    if (size - (end - start) + static_cast<int>(insert.size()) > kMaxLength)
        return {Outcome::Unchanged, spot.start};
    // Backspace at 0 and Delete at the end remove nothing, so the text is not re-encrypted.
    if (start == end && insert.empty())
        return {Outcome::Unchanged, start};
    // Erasing and then inserting at the same start replaces the selection in place.
    clear.erase(clear.begin() + start, clear.begin() + end);
    clear.insert(clear.begin() + start, insert.begin(), insert.end());
    if (!Store(clear))
        return {Outcome::CipherFailed, 0};
    return {Outcome::Done, start + static_cast<int>(insert.size())};
}

ProtectedText::Result ProtectedText::Type(Spot spot, std::uint8_t character)
{
    return Edit(spot, ByteView(&character, 1), 0, 0);
}

ProtectedText::Result ProtectedText::Backspace(Spot spot)
{
    return Edit(spot, {}, 1, 0);
}

ProtectedText::Result ProtectedText::Delete(Spot spot)
{
    return Edit(spot, {}, 0, 1);
}

ProtectedText::Result ProtectedText::Insert(Spot spot, ByteView characters)
{
    return Edit(spot, characters, 0, 0);
}

ProtectedText::Result ProtectedText::Reverse(Spot spot)
{
    SecureBytes clear;
    if (!Reveal(clear)) {
        Clear();
        return {Outcome::CipherFailed, 0};
    }
    const int size = static_cast<int>(clear.size());
    int start = std::clamp(spot.start, 0, size);
    int end = std::clamp(spot.start + std::max(spot.length, 0), start, size);
    if (start == end) {
        start = 0;
        end = size;
    }
    // One character or none reverses to itself, so nothing is stored.
    if (end - start < 2)
        return {Outcome::Unchanged, spot.start};
    std::reverse(clear.begin() + start, clear.begin() + end);
    if (!Store(clear))
        return {Outcome::CipherFailed, 0};
    // With a selection the caret stays at its start; with the whole text reversed it goes to the
    // end.
    return {Outcome::Done, spot.length > 0 ? spot.start : size};
}

bool ProtectedText::Assign(ByteView clear)
{
    if (clear.size() > static_cast<std::size_t>(kMaxLength)) {
        Clear();
        return false;
    }
    return Store(ToSecure(clear));
}

void ProtectedText::Clear()
{
    Wipe();
    EnsureKey();
}

void ProtectedText::Swap(ProtectedText& other) noexcept
{
    // The key moves with its cipher text, so each field can still decrypt what it holds.
    std::swap(aes_, other.aes_);
    std::swap(keyed_, other.keyed_);
    cipher_.swap(other.cipher_);
    std::swap(length_, other.length_);
}

void ProtectedText::Wipe()
{
    aes_->WipeKey();
    keyed_ = false;
    cipher_.clear();
    cipher_.shrink_to_fit();
    length_ = 0;
}
