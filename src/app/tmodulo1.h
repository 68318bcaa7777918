#pragma once

#include "app/imagelist.h"
#include "crypto/securebytes.h"
#include "crypto/tdcp_blockcipher.h"
#include "crypto/tlbrijndael.h"
#include "crypto/tlbsha1.h"

#include <QString>

#include <cstdint>

// The data module: the shared cipher and digest components, the settings-backed secrets and
// the image lists, created once per run. Components are shared: every user sets the key it
// needs right before it encrypts or decrypts.
class TModulo1 {
public:
    // Settings keys of the secrets (not in the template: the built-in value is the default).
    static constexpr const char* kFileSecretKey = "NorvFileSecret";
    static constexpr const char* kSessionKeySecretKey = "NorvSessionKeySecret";
    static constexpr const char* kUmbrixTestKeyKey = "NorvUmbrixTestKey";

    // Built-in values: files written by one build are read by the next only while these stay.
    static constexpr const char* kDefaultFileSecret = "1A-F@T3=lITmRWJq4R*c0I=3s6553yc&";
    static constexpr const char* kDefaultSessionKeySecret = "j95CoPCpeP&pxOEYnwx1#jvYY2MRQ.AP";
    static constexpr const char* kDefaultUmbrixTestKey = "s_sRt-W3_j8vQJHXsY~BHJOXTK*dBQZ1";

    struct FileDialogSettings {
        const char* DefaultExt;
        const char* FileName;
        const char* Filter; // "description|pattern"
    };
    static constexpr FileDialogSettings JvOpenDialog1{"tlq", "", "Talvane Ship File (*.tlq)|*.tlq"};
    static constexpr FileDialogSettings JvOpenDialog2{"wav", "", "Suoni (*.wav)|*.wav"};
    static constexpr FileDialogSettings SaveDialog1{"tlq", "Talvane", "Talvane Ship|*.tlq"};
    static constexpr const char* kFontDialogFont = "MS Sans Serif";
    static constexpr int kFontDialogSize = 8;

    // Reads the secrets from "Norvella.ini" in programFolder (built-in values when absent).
    explicit TModulo1(const QString& programFolder);
    TModulo1(const TModulo1&) = delete;
    TModulo1& operator=(const TModulo1&) = delete;

    // Passphrase-keyed AES components, 256-bit keys.
    TLbRijndael Lbrd{cmCBC, ks256};
    TLbRijndael Lbr1{cmECB, ks256};
    TLbRijndael Rdl{cmCBC, ks256};
    TLbRijndael Rin1{cmCBC, ks256};
    TLbRijndael Rinpas{cmCBC, ks256};
    TLbRijndael Umbrix{cmCBC, ks256};
    TLbRijndael Rdlglob{cmCBC, ks256};
    TLbRijndael RndTempo{cmECB, ks256};
    TLbRijndael RndAuto{cmECB, ks256};

    // Block ciphers selected by a card's cipher number 0, 1, 2.
    TDCP_rijndael rijndael1;
    TDCP_twofish twofish1;
    TDCP_blowfish blowfish1;
    // nullptr for a number other than 0, 1 or 2.
    TDCP_blockcipher* BlockCipher(int cipherNumber);

    TLbSHA1 SHA2;

    // The secrets as Windows-1252 bytes.
    const SecureBytes& FileSecret() const { return fileSecret_; }
    const SecureBytes& SessionKeySecret() const { return sessionKeySecret_; }
    const SecureBytes& UmbrixTestKey() const { return umbrixTestKey_; }
    // The options window replaces the test key at run time.
    void SetUmbrixTestKey(ByteView key) { umbrixTestKey_ = ToSecure(key); }
    // Reads the secrets again from the configuration file. (The encoded stream's offset is part
    // of the file formats, not a secret: it is TEncodedStream::kDefaultKey in every build.)
    void ReloadSecrets();

    // 16 x 16: group and entry icons, indicators, pictures of most windows.
    ImageList ImageList1;
    // 24 x 24: main-menu and tray-menu actions.
    ImageList ImageList2;
    // 32 x 32: tray icon and large pictures.
    ImageList ImageList3;
    // 16 x 16, no user.
    ImageList ImageList4;
    // 24 x 24: option-button glyphs and the grid's popup menu.
    ImageList ImageList6;

    // Fixed indexes of ImageList1 and ImageList3.
    static constexpr int kIconRoot = 97;
    static constexpr int kIconSearchGroup = 112;
    static constexpr int kIconOn = 48;
    static constexpr int kIconOff = 60;
    static constexpr int kIconPartly = 120;
    static constexpr int kIconNoExpiry = 125;
    static constexpr int kIconDictionaryItalian = 101;
    static constexpr int kIconDictionaryEnglish = 102;
    static constexpr int kIconDictionaryLatin = 103;
    static constexpr int kIconLock = 17;
    static constexpr int kTrayUsable = 17;
    static constexpr int kTrayLocked = 18;

private:
    QString programFolder_;
    SecureBytes fileSecret_;
    SecureBytes sessionKeySecret_;
    SecureBytes umbrixTestKey_;
};
