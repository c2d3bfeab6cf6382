#pragma once
// A recipe as text to paste: a shell command line and a Python snippet that, run as they are, write
// the recipe's picture of INPUT to OUTPUT byte for byte as the window shows it.
//
// The command line:
//   no step:      corvala-cli convert INPUT OUTPUT
//   one step:     corvala-cli run COMMAND INPUT OUTPUT --option=value ...
//   several:      corvala-cli recipe - INPUT OUTPUT <<'EOF'
//                 { ...the recipe's JSON... }
//                 EOF
// Several steps go as one recipe read from standard input (a here-document) rather than a pipe of
// single runs, because a step runs on the image-sized part of the one before, which a pipe would
// not cut off (prototyping's rows below the picture). INPUT must then be a file, not "-".
// Every word is quoted for POSIX sh where it needs it, so any file name survives (spaces, quotes,
// "$", newlines); a name that starts with "-" gets "./" so that it is not read as an option. The
// format of OUTPUT comes from its extension, as corvala-cli run takes it.
//
// The snippet reads INPUT with corvala.read, runs corvala.run (one step, options as keywords) or a
// corvala.Recipe of the steps (several), and writes OUTPUT with corvala.write; file names are Python
// literals of their exact bytes.
#include "command/RecipeFile.h"

#include <string>

std::string RecipeCommandLine(const CRecipe& recipe, const std::string& strInput, const std::string& strOutput);
std::string RecipePython(const CRecipe& recipe, const std::string& strInput, const std::string& strOutput);

// A word for POSIX sh: as it is when it holds only characters sh takes literally, else in single quotes.
std::string ShellQuoted(const std::string& strWord);
// A Python literal of the text: a str when it is printable ASCII, else bytes (every byte kept).
std::string PythonLiteral(const std::string& strText);
