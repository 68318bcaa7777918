#pragma once

#include "autotype/autotypeengine.h"

#include <functional>

class AutoTypeNotifier;
class CardSession;

// The main window's auto-typing of a card entry (RunAutoTyping): opens the entry's site,
// brings its window to the front and types the entry's recipe into it. Every input (site, user
// name, texts, recipe, password) comes from the one entry given when the run starts; the
// password is decrypted only when its step types it, and only while the entry is still the same
// one (same place, stamp and site). "----" stands for an empty site, user name or text.
class EntryAutoTyping {
public:
    enum class Result {
        NoEntry,     // no entry given: nothing happened
        EmptyRecipe, // the entry has no recipe: nothing happened, the site was not opened
        NoSite,      // the entry has no site: nothing typed, a box said why
        Busy,        // a run was already playing
        Invalid,     // the recipe does not compile or validate: nothing happened, silently
        Passed,      // every step was played
        Failed,      // the replay stopped (lost window, cancel, changed entry); a box said why
    };

    EntryAutoTyping(CardSession& session, AutoTypeEngine& engine, AutoTypeNotifier& notifier);

    // Plays the recipe of record (the record of the highlighted grid row; -1 for none).
    // A recipe without its trailing "-" gets it, in the entry too (the card is not marked as
    // changed for it).
    Result RunAutoTyping(int record);
    bool Running() const { return running_; }

    // Called with true before a run plays and with false when it ends: the program holds what
    // could lock or close the card meanwhile (inactivity, the lock on leaving the program) and
    // refuses its other commands.
    std::function<void(bool hold)> hold;

private:
    CardSession& session_;
    AutoTypeEngine& engine_;
    AutoTypeNotifier& notifier_;
    bool running_ = false;
};
