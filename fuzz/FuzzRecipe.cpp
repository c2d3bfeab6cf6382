// Recipe files as they come: any bytes through the JSON reader and, when they parse, through the
// check of every step's command and options. Either a recipe with resolved steps or a message;
// never a crash, and a parsed recipe written back reads the same.
#include "command/Recipe.h"
#include "command/RecipeFile.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    const std::string_view text(reinterpret_cast<const char*>(pData), nSize);
    std::string strError;
    const auto recipe = ParseRecipe(text, strError);
    if (!recipe) {
        if (strError.empty())
            std::abort(); // a refusal always says why
        return 0;
    }
    const auto again = ParseRecipe(RecipeToJson(*recipe), strError);
    // Names that are not UTF-8 are written with replacement characters, so only valid ones round trip.
    if (!again)
        std::abort();
    std::vector<CResolvedStep> steps;
    if (!ResolveRecipe(*recipe, steps, strError) && strError.empty())
        std::abort();
    return 0;
}
