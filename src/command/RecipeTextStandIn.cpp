// Temporary stand-in, replaced by the command layer's own recipe texts: single quotes only, one
// recipe read from a here-document for several steps.
#include "command/RecipeTextStandIn.h"

namespace {
// Inside single quotes sh takes each character as it is except the quote itself, so a quote closes
// the string, adds an escaped one and opens the string again: it's becomes 'it'\''s'.
std::string Quoted(const std::string& strWord)
{
    std::string strOut(1, '\'');
    for (char c : strWord) {
        if (c == '\'')
            strOut.append("'\\''");
        else
            strOut.push_back(c);
    }
    strOut.push_back('\'');
    return strOut;
}
} // namespace

// Exactly one step is written as a run with --name=value words; no step or several go as a recipe
// on standard input.
std::string RecipeCommandLine(const CRecipe& recipe, const std::string& strInput, const std::string& strOutput)
{
    std::string strLine;
    if (recipe.steps.size() == 1) {
        strLine.append("corvala-cli run ").append(recipe.steps[0].strCommand);
        strLine.append(1, ' ').append(Quoted(strInput)).append(1, ' ').append(Quoted(strOutput));
        for (const auto& [strName, strValue] : recipe.steps[0].options)
            strLine.append(1, ' ').append(Quoted("--" + strName + "=" + strValue));
        strLine.append(1, '\n');
        return strLine;
    }
    strLine.append("corvala-cli recipe - ").append(Quoted(strInput)).append(1, ' ').append(Quoted(strOutput));
    // The quotes round EOF keep sh from expanding "$" or backquotes in the JSON, and
    // RecipeToJson's final newline puts the closing EOF on a line of its own.
    strLine.append(" <<'EOF'\n").append(RecipeToJson(recipe)).append("EOF\n");
    return strLine;
}

std::string RecipePython(const CRecipe& recipe, const std::string& strInput, const std::string& strOutput)
{
    std::string strCode("import corvala\nimage = corvala.read(");
    strCode.append(Quoted(strInput)).append(")\nrecipe = corvala.Recipe.loads(").append(Quoted(RecipeToJson(recipe)));
    strCode.append(")\ncorvala.write(").append(Quoted(strOutput)).append(", recipe.run(image))\n");
    return strCode;
}
