#include "autotype/entryautotyping.h"

#include "autotype/autotypenotifier.h"
#include "autotype/recipebuilder.h"
#include "card/entrynames.h"
#include "card/cardsession.h"
#include "foundation/fixedtexts.h"

EntryAutoTyping::EntryAutoTyping(CardSession& session, AutoTypeEngine& engine, AutoTypeNotifier& notifier)
    : session_(session), engine_(engine), notifier_(notifier)
{
}

EntryAutoTyping::Result EntryAutoTyping::RunAutoTyping(int record)
{
    if (running_ || engine_.Running())
        return Result::Busy;
    CardModel& card = session_.Card();
    if (record < 0 || record >= card.records.size())
        return Result::NoEntry;

    EntryRecord& entry = card.records[record];
    AutoTypeEngine::Job job;
    job.recipe = entry.Field(TypingRecipe);
    if (job.recipe.isEmpty())
        return Result::EmptyRecipe;
    // A recipe ends with "-": the entry keeps the completed recipe (saved with the card's
    // next save, without counting as a change of its own).
    if (!job.recipe.endsWith(QLatin1Char('-'))) {
        job.recipe += QLatin1Char('-');
        entry.SetField(TypingRecipe, job.recipe);
    }
    const QString stamp = entry.Field(EntryStamp);
    const QString storedSite = entry.Field(Site);
    job.site = RecipeBuilder::FieldOrEmpty(storedSite);
    if (job.site.trimmed().isEmpty()) {
        notifier_.ShowMessage(AutoTypeEngine::Caption(), FixedTexts::Text(FixedTexts::Id::AutoTypeNoSite));
        return Result::NoSite;
    }
    job.userName = RecipeBuilder::FieldOrEmpty(entry.Field(UserName));
    job.texts = RecipeBuilder::SplitTexts(entry.Field(TypingTexts));
    // The password of this entry, taken when its step types it: the entry must still be the
    // one the run started with (the card may have changed while the steps were played).
    job.password = [this, record, stamp, storedSite]() -> SecureBytes {
        const CardModel& now = session_.Card();
        if (record >= now.records.size() || now.records.at(record).Field(EntryStamp) != stamp
            || now.records.at(record).Field(Site) != storedSite)
            throw AutoTypeEngine::Stop(FixedTexts::Text(FixedTexts::Id::AutoTypeEntryChanged));
        std::optional<SecureBytes> clear = session_.ClearPassword(record);
        if (!clear)
            throw AutoTypeEngine::Stop(EntryNames::PasswordUnusable(now, record));
        return std::move(*clear);
    };

    running_ = true;
    if (hold)
        hold(true);
    struct Release {
        EntryAutoTyping& self;
        ~Release()
        {
            self.running_ = false;
            if (self.hold)
                self.hold(false);
        }
    } release{*this};

    engine_.SetHostStyle(AutoTypeEngine::HostStyle{false, true});
    switch (engine_.PlayRecipe(job)) {
    case AutoTypeEngine::Outcome::Passed: return Result::Passed;
    case AutoTypeEngine::Outcome::Invalid: return Result::Invalid;
    case AutoTypeEngine::Outcome::Busy: return Result::Busy;
    case AutoTypeEngine::Outcome::Nothing:
    case AutoTypeEngine::Outcome::Cleared: return Result::EmptyRecipe;
    case AutoTypeEngine::Outcome::Failed: break;
    }
    return Result::Failed;
}
