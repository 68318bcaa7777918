#include "autotype/recipebuilder.h"
#include "autotype/autotyperecipe.h"

#include "qtprint.h"

#include <gtest/gtest.h>

namespace {

TEST(RecipeBuilderTest, AnInstructionIsInsertedAtTheCaretWithTheDashesItLacks)
{
    struct Case {
        const char* recipe;
        int caret;
        int item;
        const char* expected;
    };
    const Case cases[] = {
        {"", 0, 0, "-sleep-5000-"},                          // nothing yet
        {"-sleep-5000-", 12, 2, "-sleep-5000-tab-1-"},        // after a dash
        {"-tab-1-enter-1-", 6, 3, "-tab-1-username-enter-1-"}, // caret right after "tab-1", rest starts with "-"
        {"tab-1enter", 5, 4, "tab-1-password-enter"},        // neither side has a dash
        {"-tab-1-", 0, 19, "-escape-tab-1-"},                // before the start, which is a dash
        {"----", 4, 2, "-tab-1-"},                           // the empty-field mark is cleared first
        {"abc", 99, 8, "abc-shift+f4-1-"},                   // a caret past the end counts as the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        const RecipeBuilder::Edit e = RecipeBuilder::InsertInstruction(c.recipe, c.caret, c.item);
        EXPECT_EQ(e.text, c.expected);
        EXPECT_EQ(e.caret, e.text.size());
    }
}

TEST(RecipeBuilderTest, EveryInstructionInsertsATokenTheRecipeLanguageKnows)
{
    for (int item = 0; item < RecipeBuilder::kInstructionCount; ++item) {
        const QString token = RecipeBuilder::InstructionToken(item);
        SCOPED_TRACE(qPrintable(token));
        EXPECT_FALSE(RecipeBuilder::InstructionText(item).isEmpty());
        QStringList steps;
        ASSERT_TRUE(AutoTypeRecipe::Compile(AutoTypeRecipe::Tokenize(token + "-"), &steps));
        EXPECT_TRUE(AutoTypeRecipe::Validate(steps));
    }
    EXPECT_EQ(RecipeBuilder::InstructionText(8), "Shift + F4");
    EXPECT_EQ(RecipeBuilder::InstructionToken(13), "bksp-1");
}

TEST(RecipeBuilderTest, AClickOnATextLineAppendsItsTextStep)
{
    struct Case {
        const char* recipe;
        int line;
        const char* expected;
    };
    const Case cases[] = {
        {"", 0, "testo-0-"},
        {"testo-0-", 0, "testo-0--testo-0-"}, // two dashes in a row: an empty token
        {"----", 2, "testo-2-"},
        {"-username-", 1, "-username--testo-1-"},
    };
    for (const Case& c : cases) {
        const RecipeBuilder::Edit e = RecipeBuilder::AppendTextStep(c.recipe, c.line);
        EXPECT_EQ(e.text, c.expected);
        EXPECT_EQ(e.caret, e.text.size());
    }
    QStringList steps;
    EXPECT_TRUE(AutoTypeRecipe::Compile(AutoTypeRecipe::Tokenize("-username--testo-1-"), &steps));
    EXPECT_TRUE(AutoTypeRecipe::Validate(steps));
}

TEST(RecipeBuilderTest, TextsAreJoinedWithDashesAndCutBackAtEveryDash)
{
    EXPECT_EQ(RecipeBuilder::JoinTexts({"uno", "", "tre"}), "uno--tre-");
    EXPECT_EQ(RecipeBuilder::SplitTexts("uno--tre-"), QStringList({"uno", "", "tre"}));
    EXPECT_EQ(RecipeBuilder::SplitTexts("uno-resto"), QStringList({"uno"}));
    EXPECT_EQ(RecipeBuilder::SplitTexts("----"), QStringList({"", "", "", ""}));
    EXPECT_TRUE(RecipeBuilder::SplitTexts("").isEmpty());
    // A line holding a dash would come back as two: it is found before it is stored.
    EXPECT_EQ(RecipeBuilder::SplitTexts(RecipeBuilder::JoinTexts({"a-b", "c"})), QStringList({"a", "b", "c"}));
    EXPECT_EQ(RecipeBuilder::LineWithDash({"a", "b-c"}), 1);
    EXPECT_EQ(RecipeBuilder::LineWithDash({"a", "b"}), -1);
    EXPECT_EQ(RecipeBuilder::FieldOrEmpty("----"), "");
    EXPECT_EQ(RecipeBuilder::FieldOrEmpty("---"), "---");
}

} // namespace
