/*
 * Shows test verdicts and runs a recipe test from a host window's fields through the program's
 * recipe player. Run builds a job from the fields and plays it. It then copies back any change the
 * player made to the recipe and maps the outcome to a verdict through ShowVerdict.
 */
#include "autotype/ui/recipetester.h"

#include "autotype/recipebuilder.h"
#include "autotype/ui/autotypeservices.h"
#include "autotype/ui/recipeinstructionbar.h"
#include "common/ui/iconcache.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

void RecipeTester::ShowVerdict(const RecipeTestFields& fields, Verdict verdict, IconCache* icons)
{
    if (fields.Lab_test)
        fields.Lab_test->setText(verdict == Verdict::Passed   ? AutoTypeEngine::PassedText()
                                 : verdict == Verdict::Failed ? AutoTypeEngine::FailedText()
                                                              : QString());
    if (fields.Image2) {
        // Only Passed gets icon 48; None and Failed both set 60. The number is kept as Image2's
        // "icon" property even without an icon cache.
        const int icon = verdict == Verdict::Passed ? kPassedIcon : kFailedIcon;
        fields.Image2->setProperty("icon", icon);
        if (icons)
            fields.Image2->setPixmap(icons->Icon(icon).pixmap(16, 16));
    }
}

AutoTypeEngine::Outcome RecipeTester::Run(AutoTypeServices& services, const RecipeTestFields& fields, IconCache* icons)
{
    // An empty site, or no player, returns Nothing without touching any field or verdict.
    if (fields.site->text().isEmpty())
        return AutoTypeEngine::Outcome::Nothing;
    AutoTypeEngine* engine = services.Player();
    if (!engine)
        return AutoTypeEngine::Outcome::Nothing;
    AutoTypeEngine::Job job;
    job.site = fields.site->text();
    job.recipe = fields.recipe->text();
    job.texts = MemoLines(fields.texts);
    // The memo lines go to the stored form and back, so the test sees the texts as an entry would
    // keep them.
    if (fields.storedSplit)
        job.texts = RecipeBuilder::SplitTexts(RecipeBuilder::JoinTexts(job.texts));
    job.userName = fields.userName->text();
    // The password function is passed on as it is, so the clear password is read only when the
    // player needs it.
    job.password = fields.password;
    engine->SetHostStyle(AutoTypeEngine::HostStyle{false, true});
    const AutoTypeEngine::Outcome outcome = engine->PlayRecipe(job);
    // Busy and Cleared leave the recipe field and the verdict as they were.
    if (outcome == AutoTypeEngine::Outcome::Busy || outcome == AutoTypeEngine::Outcome::Cleared)
        return outcome;
    // The player may change job.recipe. The field is written only when it differs, so an unchanged
    // recipe raises no textChanged.
    if (job.recipe != fields.recipe->text())
        fields.recipe->setText(job.recipe);
    switch (outcome) {
    case AutoTypeEngine::Outcome::Invalid:
        ShowVerdict(fields, Verdict::Failed, icons);
        fields.recipe->setFocus();
        break;
    case AutoTypeEngine::Outcome::Passed:
        ShowVerdict(fields, Verdict::Passed, icons);
        break;
    case AutoTypeEngine::Outcome::Failed:
        // The replay stopped after the recipe was found valid: a box said why.
        ShowVerdict(fields, Verdict::Passed, icons);
        break;
    default: break;
    }
    return outcome;
}
