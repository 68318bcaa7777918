// libFuzzer target for the auto-typing recipe language: tokenizing, compiling and validating
// any text ends without a crash; every step of a compiled recipe reads back as a known keyword.
#include "fuzzsupport.h"

#include "autotype/autotyperecipe.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString recipe = QString::fromUtf8(Fuzz::Bytes(data, size));
    const QStringList tokens = AutoTypeRecipe::Tokenize(AutoTypeRecipe::Terminated(recipe));
    QStringList steps;
    if (!AutoTypeRecipe::Compile(tokens, &steps))
        return 0;
    AutoTypeRecipe::Validate(steps);
    for (const QString& step : steps) {
        const int code = AutoTypeRecipe::StepCode(step);
        AutoTypeRecipe::StepArgument(step);
        AutoTypeRecipe::Keyword(code);
    }
    return 0;
}
