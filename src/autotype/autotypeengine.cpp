/*
 * Plays an auto-typing recipe into the window of a site: PlayRecipe checks and compiles the recipe
 * into steps, Play opens the site and activates its window, and PlayStep turns each step into a
 * pause, typed text, the password or named keys. Text and passwords go character by character
 * through KeyInjector as keysyms, and named keys through SndKey32. Before every key the run checks
 * that the target window is still active, waits for the user's modifiers to be released and looks
 * for Esc or a request to end. Any failure is thrown as Stop and caught in PlayRecipe, which
 * reports it and returns Failed; running_ blocks a second run meanwhile.
 */
#include "autotype/autotypeengine.h"

#include "foundation/cp1252codec.h"
#include "foundation/fixedtexts.h"
#include "autotype/autotypenotifier.h"
#include "autotype/autotyperecipe.h"
#include "autotype/sndkey32.h"
#include "services/keyinjector.h"
#include "autotype/keysyms.h"
#include "services/siteopener.h"
#include "services/windowsystem.h"

#include <QThread>

#include <algorithm>
#include <array>
#include <limits>

using CodePoints = Botan::secure_vector<char32_t>;

namespace {

// Pauses sleep in slices of at most this length, handling events and checking for cancellation
// between them: Pause(120) sleeps 50, 50 and then 20 ms.
constexpr int kSliceMs = 50;
// How often a wait for the user's modifiers asks whether they are up.
constexpr int kModifierPollMs = 10;

// Windows-1252 bytes as code points; the table of 0x80..0x9F comes from the program's codec.
CodePoints DecodeWindows1252(const SecureBytes& bytes)
{
    // Built once, on first use, by decoding each byte 0x80..0x9F on its own through the codec.
    static const std::array<char32_t, 32> high = [] {
        std::array<char32_t, 32> t{};
        QByteArray b(1, '\0');
        for (int i = 0; i < 32; ++i) {
            b[0] = static_cast<char>(0x80 + i);
            t[static_cast<std::size_t>(i)] = Cp1252Codec::Decode(b).at(0).unicode();
        }
        return t;
    }();
    CodePoints out;
    out.reserve(bytes.size());
    for (std::uint8_t b : bytes)
        out.push_back((b >= 0x80 && b < 0xa0) ? high[b - 0x80] : char32_t(b));
    return out;
}

// UTF-8 as code points; false for bytes that are no UTF-8.
bool DecodeUtf8(const SecureBytes& bytes, CodePoints* out)
{
    out->reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::uint8_t b = bytes[i];
        int extra = 0;
        char32_t c = 0;
        if (b < 0x80) {
            c = b;
        } else if ((b & 0xe0) == 0xc0) {
            c = b & 0x1f;
            extra = 1;
        } else if ((b & 0xf0) == 0xe0) {
            c = b & 0x0f;
            extra = 2;
        } else if ((b & 0xf8) == 0xf0) {
            c = b & 0x07;
            extra = 3;
        } else {
            return false;
        }
        // A sequence cut off by the end of the input is rejected: a lone 0xC3 as the last byte has
        // i + 1 equal to the size.
        if (i + static_cast<std::size_t>(extra) >= bytes.size() && extra > 0)
            return false;
        for (int k = 1; k <= extra; ++k) {
            const std::uint8_t cb = bytes[i + static_cast<std::size_t>(k)];
            if ((cb & 0xc0) != 0x80)
                return false;
            c = (c << 6) | (cb & 0x3f);
        }
        static constexpr char32_t minimum[4] = {0, 0x80, 0x800, 0x10000};
        // Overlong forms, values above U+10FFFF and surrogates are rejected: C0 80 decodes to 0
        // with one extra byte, which is below the minimum of 0x80.
        if (c < minimum[extra] || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff))
            return false;
        out->push_back(c);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

} // namespace

AutoTypeEngine::AutoTypeEngine(KeyInjector& keys, WindowSystem& windows, SiteOpener& opener,
                               AutoTypeNotifier& notifier)
    : keys_(keys), windows_(windows), opener_(opener), notifier_(notifier),
      sndkey_(std::make_unique<SndKey32>(keys, windows, notifier)),
      sleep_([](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); })
{
}

AutoTypeEngine::~AutoTypeEngine() = default;

QString AutoTypeEngine::Caption()
{
    return FixedTexts::Text(FixedTexts::Id::AutoTypeCaption);
}

QUrl AutoTypeEngine::SiteUrl(const QString& site)
{
    const QString s = site.trimmed();
    QUrl url;
    if (s.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || s.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        url = QUrl(s, QUrl::StrictMode);
    else if (s.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        url = QUrl(QStringLiteral("http://") + s, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return {};
    return url;
}

AutoTypeEngine::Outcome AutoTypeEngine::PlayRecipe(Job& job)
{
    // Busy when called again during a run, which can happen while events are processed inside it.
    if (running_)
        return Outcome::Busy;
    if (style_.requireSite && job.site.isEmpty())
        return Outcome::Nothing;
    running_ = true;
    cancelRequested_ = false;
    stoppedForEnd_ = false;
    closeGuardReset_ = false;
    target_ = 0;
    // Guard clears running_ on every return and also when an exception leaves the method.
    struct Guard {
        bool& flag;
        ~Guard() { flag = false; }
    } guard{running_};

    tokens_.clear();
    steps_.clear();
    // An empty recipe only clears the state, and sets closeGuardReset_ as a passed run does.
    if (job.recipe.isEmpty()) {
        closeGuardReset_ = true;
        return Outcome::Cleared;
    }
    job.recipe = AutoTypeRecipe::Terminated(job.recipe);
    tokens_ = AutoTypeRecipe::Tokenize(job.recipe);
    // The recipe must both compile and validate; with showVerdict on, a failure shows the verdict
    // and puts the focus on the recipe.
    recipeInvalid_ = !AutoTypeRecipe::Compile(tokens_, &steps_) || !AutoTypeRecipe::Validate(steps_);
    if (recipeInvalid_) {
        if (style_.showVerdict) {
            notifier_.ShowVerdict(false);
            notifier_.FocusRecipe();
        }
        return Outcome::Invalid;
    }

    try {
        // The injector's problem is checked before the window system's, and either one stops the
        // run before the site is opened.
        QString problem = keys_.Problem();
        if (problem.isEmpty())
            problem = windows_.Problem();
        if (!problem.isEmpty())
            throw Stop(problem);
        Play(job);
    } catch (const Stop& stop) {
        if (style_.showVerdict)
            notifier_.ShowVerdict(false);
        // A run stopped because the program is ending shows no message.
        if (!stoppedForEnd_)
            notifier_.ShowMessage(Caption(), stop.message);
        return Outcome::Failed;
    }
    // Tokens and steps are cleared here only after success; a failed run leaves them until the
    // next PlayRecipe clears them.
    tokens_.clear();
    steps_.clear();
    closeGuardReset_ = true;
    if (style_.showVerdict)
        notifier_.ShowVerdict(true);
    return Outcome::Passed;
}

void AutoTypeEngine::Play(const Job& job)
{
    // site_ is kept for the message CheckTarget shows when the window is left.
    site_ = job.site;
    const QUrl url = SiteUrl(job.site);
    if (url.isValid())
        opener_.Open(url);
    // Activation is tried even when the site gave no usable address; its result is not tested
    // here, and a target_ left at 0 is tried again by EnsureTarget before the first key.
    sndkey_->ActivateWindowByTitle(job.site, &target_);
    Pause(activationPause_);
    for (const QString& step : steps_)
        PlayStep(job, step);
}

void AutoTypeEngine::PlayStep(const Job& job, const QString& step)
{
    // Cancellation is tested before every step; a Sleep step needs no target window, so it runs
    // before EnsureTarget.
    if (Cancelled())
        throw Stop(FixedTexts::Text(FixedTexts::Id::AutoTypeStopped));
    const int code = AutoTypeRecipe::StepCode(step);
    if (code == AutoTypeRecipe::Sleep) {
        Pause(Argument(step, kMaxSleepMs));
        return;
    }
    EnsureTarget(job);
    switch (code) {
    case AutoTypeRecipe::Testo: {
        // The argument picks a line of job.texts; a line past the end types nothing.
        const int line = Argument(step, std::numeric_limits<int>::max());
        if (line < job.texts.size())
            TypeQString(job.texts.at(line), FixedTexts::Text(FixedTexts::Id::AutoTypeTextLine).arg(line));
        break;
    }
    case AutoTypeRecipe::Username: TypeQString(job.userName, FixedTexts::Text(FixedTexts::Id::AutoTypeUserName)); break;
    case AutoTypeRecipe::Password: TypePassword(job); break;
    // Repeating steps take their count from the argument, capped at kMaxRepeat; Delete and the
    // steps after it send their keys once.
    case AutoTypeRecipe::Tab: SendNamed(QStringLiteral("{TAB}"), Argument(step, kMaxRepeat)); break;
    case AutoTypeRecipe::Enter: SendNamed(QStringLiteral("{ENTER}"), Argument(step, kMaxRepeat)); break;
    case AutoTypeRecipe::Space: {
        const int n = Argument(step, kMaxRepeat);
        // Each space is a separate key with its own window, modifier and cancel checks; the
        // injector is synced once, after all of them.
        for (int i = 0; i < n; ++i) {
            EnsureTarget(job);
            WaitForModifiersUp();
            if (Cancelled())
                throw Stop(FixedTexts::Text(FixedTexts::Id::AutoTypeStopped));
            if (!keys_.TypeKeysym(Keysyms::Space))
                throw Stop(FixedTexts::Text(FixedTexts::Id::AutoTypeSpaceKey));
        }
        keys_.Sync();
        break;
    }
    case AutoTypeRecipe::ShiftF4: SendNamed(QStringLiteral("+{F4}"), Argument(step, kMaxRepeat)); break;
    case AutoTypeRecipe::Down: SendNamed(QStringLiteral("{down}"), Argument(step, kMaxRepeat)); break;
    case AutoTypeRecipe::Up: SendNamed(QStringLiteral("{up}"), Argument(step, kMaxRepeat)); break;
    case AutoTypeRecipe::Left: SendNamed(QStringLiteral("{left}"), Argument(step, kMaxRepeat)); break;
    case AutoTypeRecipe::Right: SendNamed(QStringLiteral("{right}"), Argument(step, kMaxRepeat)); break;
    case AutoTypeRecipe::Bksp: SendNamed(QStringLiteral("{bksp}"), Argument(step, kMaxRepeat)); break;
    // End, then Shift+Home, then Delete, sent as one sequence.
    case AutoTypeRecipe::Delete: SendNamed(QStringLiteral("{end}+{home}{delete}"), 1); break;
    case AutoTypeRecipe::Home: SendNamed(QStringLiteral("{home}"), 1); break;
    case AutoTypeRecipe::End: SendNamed(QStringLiteral("{end}"), 1); break;
    case AutoTypeRecipe::Pgdn: SendNamed(QStringLiteral("{pgdn}"), 1); break;
    case AutoTypeRecipe::Pgup: SendNamed(QStringLiteral("{pgup}"), 1); break;
    case AutoTypeRecipe::Break: SendNamed(QStringLiteral("{break}"), 1); break;
    case AutoTypeRecipe::Escape: SendNamed(QStringLiteral("{escape}"), 1); break;
    // Step codes not listed here are skipped without a message.
    default: break;
    }
}

// Keys go only to the window activated for the site, and only while it is still the active one.
// A window that did not exist yet when the site was opened gets another chance here (after the
// recipe's first pauses).
void AutoTypeEngine::EnsureTarget(const Job& job)
{
    if (target_ == 0 && !sndkey_->ActivateWindowByTitle(job.site, &target_)) {
        // Reset in case the failed activation wrote to it through the pointer.
        target_ = 0;
        throw Stop(FixedTexts::Text(FixedTexts::Id::AutoTypeNoWindow)
                       .arg(job.site));
    }
    CheckTarget();
}

void AutoTypeEngine::CheckTarget()
{
    // Only window ids are compared: any other active window, the program's own included, stops the
    // run.
    if (windows_.ActiveWindow() != target_)
        throw Stop(FixedTexts::Text(FixedTexts::Id::AutoTypeWindowLeft).arg(site_));
}

// A key sent while the user holds Shift, Ctrl, Alt or AltGr reaches the window with it too:
// another character, or a shortcut of that program. The held modifiers are the same ones for
// which the anti-keylogger fields send no decoys (KeyInjector::HeldModifiers). Esc, the end of
// the program and a change of the active window stop the wait as they stop the run.
void AutoTypeEngine::WaitForModifiersUp()
{
    int waited = 0;
    // waited counts sleep time only, so the real wait runs a little longer than modifierWait_; the
    // message rounds the limit up to whole seconds, so 2500 ms is reported as 3.
    while (keys_.HeldModifiers() != 0) {
        if (waited >= modifierWait_)
            throw Stop(FixedTexts::Text(FixedTexts::Id::AutoTypeModifierHeld).arg((modifierWait_ + 999) / 1000));
        notifier_.ProcessEvents();
        if (Cancelled())
            throw Stop(FixedTexts::Text(FixedTexts::Id::AutoTypeStopped));
        sleep_(kModifierPollMs);
        waited += kModifierPollMs;
        CheckTarget();
    }
}

void AutoTypeEngine::SendNamed(const QString& keys, int count)
{
    // Each repetition checks the window, the modifiers and Esc before its keys go out; a count of
    // 0 sends nothing.
    for (int i = 0; i < count; ++i) {
        CheckTarget();
        WaitForModifiersUp();
        if (Cancelled())
            throw Stop(FixedTexts::Text(FixedTexts::Id::AutoTypeStopped));
        sndkey_->SendKeys(keys, false);
    }
}

void AutoTypeEngine::TypeQString(const QString& text, const QString& what)
{
    // UCS-4 gives one code point per character, also for characters outside the Basic Multilingual
    // Plane that QString holds as two units.
    const QList<uint> ucs = text.toUcs4();
    CodePoints chars(ucs.begin(), ucs.end());
    TypeCharacters(chars.data(), chars.size(), what);
}

void AutoTypeEngine::TypePassword(const Job& job)
{
    // A job with no password getter types nothing.
    if (!job.password)
        return;
    CodePoints chars;
    {
        const SecureBytes bytes = job.password();
        if (job.passwordEncoding == PasswordEncoding::Utf8) {
            // Bytes that are no UTF-8 stop the run before any character of the password is typed.
            if (!DecodeUtf8(bytes, &chars))
                throw Stop(FixedTexts::Text(FixedTexts::Id::AutoTypeBadPassword));
        } else {
            chars = DecodeWindows1252(bytes);
        }
    } // the clear bytes are wiped here; the code points when this step ends
    TypeCharacters(chars.data(), chars.size(), FixedTexts::Text(FixedTexts::Id::AutoTypePassword));
}

void AutoTypeEngine::TypeCharacters(const char32_t* chars, std::size_t count, const QString& what)
{
    // Returns before BeginTyping, so an empty text leaves nothing to undo.
    if (count == 0)
        return;
    // Caps Lock would turn letters round: it is off while the text is typed and then put back,
    // also when the user switches it on meanwhile.
    keys_.BeginTyping();
    const bool capsLock = keys_.CapsLock();
    if (capsLock)
        keys_.SetCapsLock(false);
    // Restore runs on every exit, a Stop thrown in the middle of the text included, so the
    // injector is synced, typing ends and Caps Lock comes back in each case.
    struct Restore {
        KeyInjector& keys;
        bool capsLock;
        ~Restore()
        {
            keys.Sync();
            keys.EndTyping();
            if (capsLock)
                keys.SetCapsLock(true);
        }
    } restore{keys_, capsLock};
    {
        // The injector is told all keysyms before the first one is typed; the list is a
        // secure_vector freed at the end of this block.
        Botan::secure_vector<std::uint32_t> keysyms(count);
        for (std::size_t i = 0; i < count; ++i)
            keysyms[i] = Keysyms::ForCharacter(chars[i]);
        keys_.PlanTyping(keysyms);
    }

    for (std::size_t i = 0; i < count; ++i) {
        CheckTarget();
        WaitForModifiersUp();
        // Caps Lock switched on by the user during typing is turned off again and remembered, so
        // Restore switches it on at the end.
        if (keys_.CapsLock()) {
            keys_.SetCapsLock(false);
            restore.capsLock = true;
        }
        if (Cancelled())
            throw Stop(FixedTexts::Text(FixedTexts::Id::AutoTypeStopped));
        // The position reported counts from 1: a failure on the third character reports 3.
        if (!keys_.TypeKeysym(Keysyms::ForCharacter(chars[i])))
            throw Stop(FixedTexts::Text(FixedTexts::Id::AutoTypeUntypable)
                           .arg(i + 1)
                           .arg(what));
        keys_.Sync();
        notifier_.ProcessEvents();
        // characterDelay_ spaces out the characters, and Pause handles events and looks for Esc
        // during it.
        Pause(characterDelay_);
    }
}

void AutoTypeEngine::Pause(int ms)
{
    // Capped at kMaxSleepMs; zero or a negative time returns at once, without handling events.
    int left = std::min(ms, kMaxSleepMs);
    while (left > 0) {
        notifier_.ProcessEvents();
        if (Cancelled())
            throw Stop(FixedTexts::Text(FixedTexts::Id::AutoTypeStopped));
        const int slice = std::min(left, kSliceMs);
        sleep_(slice);
        left -= slice;
    }
}

bool AutoTypeEngine::Cancelled()
{
    const bool escape = keys_.EscapePressed();
    // The request to end last: the X server's answer above may take a while. A run it stops
    // says nothing, Esc or not.
    if (endRequested_ && endRequested_())
        StopForEnd();
    // The result is read only after StopForEnd has run, so anything it sets is seen in this same
    // call.
    return cancelRequested_ || escape;
}

int AutoTypeEngine::Argument(const QString& step, int limit)
{
    const QString arg = AutoTypeRecipe::StepArgument(step).trimmed();
    // Digits are summed in 64 bits, so the check against INT_MAX comes before any narrowing:
    // "3000000000" stops the run, "7" with a limit of 5 gives 5, and an empty argument gives 0.
    qint64 n = 0;
    for (QChar c : arg) {
        n = n * 10 + (c.unicode() - '0');
        if (n > std::numeric_limits<int>::max())
            throw Stop(FixedTexts::Text(FixedTexts::Id::AutoTypeNumberTooLarge)
                           .arg(arg, AutoTypeRecipe::Keyword(AutoTypeRecipe::StepCode(step))));
    }
    return static_cast<int>(std::min<qint64>(n, limit));
}
