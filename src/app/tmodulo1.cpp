/*
 * Builds the data module's members once per run. The constructor fills the five image lists from
 * icon names at a fixed pixel size, then ReloadSecrets reads the three secrets from the
 * configuration file. BlockCipher maps a card's cipher number to one of the three shared cipher
 * members. ReadSecret turns a configured value into Windows-1252 bytes, or into the built-in text
 * when there is none.
 */
#include "app/tmodulo1.h"

#include "app/commandpictures.h"
#include "app/configfile.h"
#include "foundation/cp1252codec.h"

#include <QMap>

namespace {

ImageList MakeImageList1()
{
    // Only the listed indexes get a named picture. The same picture may sit at more than one
    // index, as at 70 and 100, or at 13 and 102.
    const auto p = [](const char* name) { return ImageList::Path(16, name); };
    return ImageList(16,
                     {
                         // The thirteen default groups of a new card.
                         {0, p("computer")},
                         {1, p("internet-web-browser")},
                         {2, p("network-workgroup")},
                         {3, p("network-wired")},
                         {4, p("application-x-executable")},
                         {5, p("internet-mail")},
                         {6, p("internet-group-chat")},
                         {7, p("x-office-document")},
                         {8, p("x-office-presentation")},
                         {9, p("x-office-spreadsheet")},
                         {10, p("mail-forward")},
                         {11, p("applications-accessories")},
                         {12, p("package-x-generic")},
                         {13, p("preferences-desktop-locale")},
                         {17, p("system-lock-screen")},
                         // The card summary's rows (cipher above; rounds, typing defence, master
                         // key, alphabet, file size, nodes, passwords, decryption, file format).
                         {39, p("accessories-character-map")},
                         {44, p("audio-volume-muted")},
                         {48, p("weather-clear")},
                         {50, p("drive-harddisk")},
                         {51, p("view-refresh")},
                         {60, p("process-stop")},
                         {62, p("accessories-text-editor")},
                         {67, p("input-keyboard")},
                         {70, p("application-certificate")},
                         {79, p("edit-select-all")},
                         {89, p("go-down")},
                         {92, p("audio-x-generic")},
                         {96, p("start-here")},
                         {97, p("user-home")},
                         {100, p("application-certificate")},
                         {101, p("font-x-generic")},
                         {102, p("preferences-desktop-locale")},
                         {103, p("text-x-generic")},
                         {105, p("emblem-favorite")},
                         {112, p("folder-saved-search")},
                         {120, p("dialog-warning")},
                         {125, p("x-office-calendar")},
                     },
                     p("folder"));
}

ImageList MakeImageList2()
{
    const auto p = [](const char* name) { return ImageList::Path(24, name); };
    return ImageList(24, {{2, p("process-stop")}, {47, p("help-browser")}, {65, p("go-next")}},
                     CommandPictures::ProgramPicture(24));
}

ImageList MakeImageList3()
{
    const auto p = [](const char* name) { return ImageList::Path(32, name); };
    // Here index 17 holds the program picture (kTrayUsable) and 18 the lock (kTrayLocked), while
    // in ImageList1 index 17 holds the lock (kIconLock).
    return ImageList(32, {{17, CommandPictures::ProgramPicture(32)}, {18, p("system-lock-screen")},
                                {10, p("utilities-system-monitor")}, {23, p("preferences-desktop-locale")}},
                     CommandPictures::ProgramPicture(32));
}

// A missing or empty value falls back to builtIn, and so does one with a character Windows-1252
// cannot encode, which clears ok; such a value is never used in part. The QString and QByteArray
// copies are wiped once out holds the bytes.
SecureBytes ReadSecret(const IniReader& ini, const char* key, const char* builtIn)
{
    QString value = ini.ReadString(QString::fromLatin1(ConfigFile::kSection), QString::fromLatin1(key), QString());
    bool ok = !value.isEmpty();
    QByteArray bytes = ok ? Cp1252Codec::Encode(value, &ok) : QByteArray();
    SecureBytes out = ok ? ToSecure(AsBytes(bytes)) : ToSecure(AsBytes(std::string_view(builtIn)));
    SecureWipe(value);
    SecureWipe(bytes);
    return out;
}

} // namespace

TModulo1::TModulo1(const QString& programFolder)
    : ImageList1(MakeImageList1()),
      ImageList2(MakeImageList2()),
      ImageList3(MakeImageList3()),
      ImageList4(16, {}, CommandPictures::ProgramPicture(16)),
      ImageList6(24, {}, CommandPictures::ProgramPicture(24)),
      programFolder_(programFolder)
{
    // The secrets are ready as soon as construction ends, before any caller asks for FileSecret.
    ReloadSecrets();
}

// The returned pointer is to a member shared by every caller, so its key must be set right before
// each use.
TDCP_blockcipher* TModulo1::BlockCipher(int cipherNumber)
{
    switch (cipherNumber) {
    case 0:
        return &rijndael1;
    case 1:
        return &twofish1;
    case 2:
        return &blowfish1;
    default:
        return nullptr;
    }
}

// Each call opens the configuration file again, and each secret falls back on its own, so one
// missing key leaves the other two as configured. A key set earlier through SetUmbrixTestKey is
// replaced here.
void TModulo1::ReloadSecrets()
{
    const IniReader ini = ConfigFile(programFolder_).Reader();
    fileSecret_ = ReadSecret(ini, kFileSecretKey, kDefaultFileSecret);
    sessionKeySecret_ = ReadSecret(ini, kSessionKeySecretKey, kDefaultSessionKeySecret);
    umbrixTestKey_ = ReadSecret(ini, kUmbrixTestKeyKey, kDefaultUmbrixTestKey);
}
