#pragma once

#include "crypto/securebytes.h"

#include <QString>
#include <QUrl>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

class AutoTypeNotifier;
class KeyInjector;
class SiteOpener;
class SndKey32;
class WindowSystem;

// The recipe player: compiles a recipe, validates it, opens the site, activates its window and
// plays the steps into it (texts, user name, password, named keys, pauses).
//
// It types only into the window it activated: when no window carries the site's title, or the
// active window changes while it plays, it stops and reports it. Esc (or Cancel()) stops a run.
// The keys it sends combine at the X server with the keys the user holds: before each key it
// waits until the user's modifiers (Shift, Ctrl, Alt, AltGr...) are up, as long as
// kModifierWaitMs, and then stops and says why, so that it never types other characters than
// those of the entry nor shortcuts.
class AutoTypeEngine {
public:
    enum class Outcome {
        Nothing, // empty site: nothing happened
        Cleared, // empty recipe: only the working lists were emptied
        Invalid, // the recipe does not compile or validate: nothing was typed
        Passed,  // every step was played
        Failed,  // the replay stopped on an error, a lost window or a cancel (a box said why)
        Busy,    // a run was already playing
    };
    enum class PasswordEncoding { Windows1252, Utf8 };

    struct Job {
        QString site;              // opened when it is an http/https address; the target window's title
        QString recipe;            // gets the closing "-" when it lacks one (the host stores it back)
        QStringList texts;         // line n is typed by "testo-n"
        QString userName;
        // Yields the clear password right when a password step types it; the bytes are wiped after.
        std::function<SecureBytes()> password;
        PasswordEncoding passwordEncoding = PasswordEncoding::Windows1252;
    };

    // How the host reacts: the recipe window shows a verdict and needs a site, the main window not.
    struct HostStyle {
        bool showVerdict = true;
        bool requireSite = true;
    };

    AutoTypeEngine(KeyInjector& keys, WindowSystem& windows, SiteOpener& opener, AutoTypeNotifier& notifier);
    ~AutoTypeEngine();
    AutoTypeEngine(const AutoTypeEngine&) = delete;
    AutoTypeEngine& operator=(const AutoTypeEngine&) = delete;

    void SetHostStyle(HostStyle style) { style_ = style; }
    // Pacing: pause after each typed character (80 ms) and after activation (100 ms).
    void SetCharacterDelay(int ms) { characterDelay_ = ms; }
    void SetActivationPause(int ms) { activationPause_ = ms; }
    // The longest wait for the user's modifiers to come up before a key (kModifierWaitMs).
    void SetModifierWait(int ms) { modifierWait_ = ms; }
    // The raw wait (QThread::msleep by default); long waits are cut into short slices.
    void SetSleepFunction(std::function<void(int)> sleep) { sleep_ = std::move(sleep); }

    // Plays a recipe (the windows' Test action): compile, validate, and when valid open,
    // activate and play.
    Outcome PlayRecipe(Job& job);
    // Asks a running replay to stop after the current key.
    void Cancel() { cancelRequested_ = true; }
    // The same for the program's end: the run stops as Cancel stops it, and no box says so (the
    // program is on its way out and asks what it must ask then).
    void StopForEnd()
    {
        cancelRequested_ = true;
        stoppedForEnd_ = true;
    }
    // A request to end that has come but that the program has not handled yet (a signal that
    // waits for the next turn of the event loop). Looked at right before every key, after every
    // check that talks to the X server: once it answers true, no key goes out and the run stops
    // as StopForEnd stops it.
    void SetEndRequested(std::function<bool()> endRequested) { endRequested_ = std::move(endRequested); }
    bool Running() const { return running_; }

    // Working state of the last run: the recipe's tokens, its compiled steps, and whether it
    // failed to compile or validate.
    const QStringList& Tokens() const { return tokens_; }
    const QStringList& Steps() const { return steps_; }
    bool RecipeInvalid() const { return recipeInvalid_; }
    // True when the last run ended normally (the host resets its close guard then).
    bool CloseGuardReset() const { return closeGuardReset_; }

    static constexpr int kDefaultCharacterDelayMs = 80;
    static constexpr int kDefaultActivationPauseMs = 100;
    static constexpr int kMaxRepeat = 999;
    static constexpr int kMaxSleepMs = 60000;
    static constexpr int kModifierWaitMs = 5000;
    static QString Caption();
    static QString PassedText() { return QStringLiteral("Test passed!"); }
    static QString FailedText() { return QStringLiteral("Test failed!"); }
    // The address a site opens: http and https addresses (and "www." names, as http); an
    // invalid QUrl for anything else, which is then only a window title.
    static QUrl SiteUrl(const QString& site);

    // Thrown inside a replay (also by a Job's password provider) to stop it; the run then
    // fails and the message is shown.
    class Stop {
    public:
        explicit Stop(QString text) : message(std::move(text)) {}
        QString message;
    };

private:

    void Play(const Job& job);
    void PlayStep(const Job& job, const QString& step);
    void EnsureTarget(const Job& job);
    void CheckTarget();
    // Right before a key, after CheckTarget: returns once the user holds no modifier.
    void WaitForModifiersUp();
    void TypeCharacters(const char32_t* chars, std::size_t count, const QString& what);
    void TypeQString(const QString& text, const QString& what);
    void TypePassword(const Job& job);
    void SendNamed(const QString& keys, int count);
    void Pause(int ms);
    bool Cancelled();
    static int Argument(const QString& step, int limit);

    KeyInjector& keys_;
    WindowSystem& windows_;
    SiteOpener& opener_;
    AutoTypeNotifier& notifier_;
    std::unique_ptr<SndKey32> sndkey_;
    HostStyle style_;
    int characterDelay_ = kDefaultCharacterDelayMs;
    int activationPause_ = kDefaultActivationPauseMs;
    int modifierWait_ = kModifierWaitMs;
    std::function<void(int)> sleep_;

    QStringList tokens_;
    QStringList steps_;
    bool recipeInvalid_ = false;
    bool closeGuardReset_ = false;
    bool running_ = false;
    bool cancelRequested_ = false;
    bool stoppedForEnd_ = false;
    std::function<bool()> endRequested_;
    std::uint64_t target_ = 0;
    QString site_;
};
