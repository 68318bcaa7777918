#pragma once

#include <stdexcept>
#include <string>

// An error of the cipher layer; what() is the layer's fixed English text
// ("Rijndael: Not initialized", "Invalid Base64 Character", ...). Callers catch it.
class CryptoError : public std::runtime_error {
public:
    explicit CryptoError(const std::string& text) : std::runtime_error(text) {}
};

// A cipher stream that is too short or damaged: "Invalid file format".
class ECipherException : public CryptoError {
public:
    explicit ECipherException(const std::string& text) : CryptoError(text) {}
};
