#pragma once

#include <functional>

class ConfigFile;
class EventSounds;
class LanguageTable;
class RandomSource;

// What the card-security window uses of the program: the configuration file, the language
// table, the sounds, and the open card's cipher through three hooks (the card session's
// cipher and its unsaved-changes flag). The main window fills it; tests fill it with fakes.
struct CardSecurityServices {
    CardSecurityServices(ConfigFile& config_, const LanguageTable& language_, EventSounds& sounds_)
        : config(config_), language(language_), sounds(sounds_)
    {
    }

    ConfigFile& config;
    const LanguageTable& language;
    EventSounds& sounds;
    RandomSource* random = nullptr; // RandomSource::Default() when none

    std::function<int()> cardCipher;            // Lab_Alg of the open card: 0 Rijndael, 1 Twofish, 2 Blowfish
    std::function<void(int)> setCardCipher;     // the cipher the card is written with at the next save
    std::function<void()> cardChanged;          // unsaved changes: enable Salvscheda and Salvaconnome
    std::function<void()> onDialogShown;
    std::function<void()> onDialogClosed;
    std::function<void(int)> showHelp;          // help context
};
