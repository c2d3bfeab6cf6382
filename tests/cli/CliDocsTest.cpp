// The man page and shell completions made at build time: present, naming every verb and command,
// rendered by man, and answering Tab in bash as a user would meet it.
#include "cli/CliArguments.h"
#include "command/CommandOptions.h"
#include "command/CommandTable.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// Checks the generated man page and the bash and zsh completions in two ways: by searching their
// text for the names that the program's own tables give, and by running man, bash and zsh on them.
// Capture runs each shell command, and the tests judge its exit code and output. The two
// completion tests write a driver script to the temporary folder, where each call of t prints one
// line, so the calls and the strings read back must stay in the same order.
const fs::path kDocs = CORVALA_CLI_DOCS_DIR;
const fs::path kManPage = kDocs / "man/man1/corvala-cli.1";
const fs::path kBash = kDocs / "bash-completion/completions/corvala-cli";
const fs::path kZsh = kDocs / "zsh/site-functions/_corvala-cli";

// A file that cannot be opened gives an empty string, so a later search fails instead of throwing.
std::string ReadAll(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// The command's stdout; nExit its exit code.
std::string Capture(const std::string& strCommand, int& nExit)
{
    std::string text;
    FILE* pipe = popen(strCommand.c_str(), "r");
    // nExit is left as the caller set it here, which is why the tests start it at -1.
    if (!pipe)
        return text;
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        text.append(buffer, n);
    // Reading to the end comes first, so the child is never stuck on a full pipe while pclose
    // waits for it.
    const int status = pclose(pipe);
    // A child ended by a signal has no exit code; -1 cannot be confused with a real one, 0 to 255.
    nExit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return text;
}

// A plain substring search with no word boundaries: "run" is also found in "prune". Callers that
// need a whole word put the delimiters into both strings.
bool HasWord(const std::string& strText, const std::string& strWord)
{
    return strText.find(strWord) != std::string::npos;
}
} // namespace

TEST(CliDocs, EveryFileNamesEveryVerbAndCommand)
{
    const CCliOutline outline = OutlineCliArguments();
    // With no verbs the loop below would pass without checking anything.
    ASSERT_FALSE(outline.verbs.empty());
    for (const fs::path& path : {kManPage, kBash, kZsh}) {
        SCOPED_TRACE(path.string());
        ASSERT_TRUE(fs::exists(path));
        std::string text = ReadAll(path);
        // roff writes a dash as \-
        for (std::size_t at = 0; (at = text.find("\\-", at)) != std::string::npos;)
            text.erase(at, 1);
        for (const CCliVerbOutline& verb : outline.verbs)
            EXPECT_TRUE(HasWord(text, verb.strName)) << verb.strName;
        for (const CCommandInfo& command : CommandTable()) {
            // A null name must be skipped, as HasWord would build a std::string from it.
            if (command.pszCliName) {
                EXPECT_TRUE(HasWord(text, command.pszCliName)) << command.pszCliName;
            }
        }
        // The table holds names without dashes. In the man page "\-\-mask" has become "--mask" by
        // now, so one search suits all three files.
        for (const COptionDescriptor* option : AllCommandOptions())
            EXPECT_TRUE(HasWord(text, std::string("--") + option->pszName)) << option->pszName;
        for (const char* pszOption : {"--quiet", "--verbose", "--quality", "--json", "--format"})
            EXPECT_TRUE(HasWord(text, pszOption)) << pszOption;
    }
}

TEST(CliDocs, ManRendersThePage)
{
    int nExit = -1;
    Capture("command -v man >/dev/null 2>&1", nExit);
    if (nExit != 0)
        GTEST_SKIP() << "man is not installed (Debian: man-db)";
    // MANWIDTH fixes the line width whatever the terminal, -l takes a file path instead of
    // searching the installed pages, and 2>&1 brings the complaints into strPage for the last
    // check.
    const std::string strPage = Capture("MANWIDTH=100 man -l " + kManPage.string() + " 2>&1", nExit);
    EXPECT_EQ(nExit, 0) << strPage;
    // The newlines on both sides accept only an unindented heading alone on its line, not the same
    // word in running text.
    for (const char* pszSection : {"NAME", "SYNOPSIS", "OPTIONS", "VERBS", "COMMANDS", "EXIT STATUS"})
        EXPECT_TRUE(HasWord(strPage, std::string("\n") + pszSection + "\n")) << pszSection;
    for (const CCommandInfo& command : CommandTable()) {
        if (command.pszCliName) {
            EXPECT_TRUE(HasWord(strPage, std::string("   ") + command.pszCliName + "\n")) << command.pszCliName;
        }
    }
    EXPECT_FALSE(HasWord(strPage, "warning")) << strPage; // groff's complaints about the source
}

// Sourced into bash, the script registers itself with `complete` and offers what a user expects at
// each point of a line (compgen does the matching, as on Tab).
TEST(CliDocs, BashCompletesVerbsCommandsOptionsAndChoices)
{
    const fs::path script = fs::temp_directory_path() / ("corvala-completion-" + std::to_string(::getpid()) + ".sh");
    // The temporary stream closes at the end of this statement, so the script is complete before
    // bash reads it. Exit codes 9 and 8 tell a failed source from a missing registration. t
    // completes its last argument: "t corvala-cli run ''" has three words, so COMP_CWORD is 2, the
    // empty word.
    std::ofstream(script) << "source '" << kBash.string() << "' || exit 9\n"
                          << "complete -p corvala-cli || exit 8\n"
                             "t() { COMP_WORDS=(\"$@\"); COMP_CWORD=$(( $# - 1 )); COMPREPLY=(); _corvala_cli;\n"
                             "      echo \"${COMPREPLY[*]}\"; }\n"
                             "t corvala-cli ''\n"
                             "t corvala-cli b\n"
                             "t corvala-cli run ''\n"
                             "t corvala-cli run edge-detect --\n"
                             "t corvala-cli run median --\n"
                             "t corvala-cli run edge-detect --mask s\n"
                             "t corvala-cli -q batch genetic -j 4 --format ''\n"
                             "t corvala-cli --threads 2 help wat\n"
                             "t corvala-cli histogram ''\n";
    int nExit = -1;
    const std::string strOut = Capture("bash --norc " + script.string(), nExit);
    // Removed before the assertion, which would otherwise return and leave the script behind.
    fs::remove(script);
    ASSERT_EQ(nExit, 0) << strOut;
    std::istringstream lines(strOut);
    // One string for the complete -p line, then one for each of the nine t calls. An empty reply
    // still prints an empty line, so the later ones stay aligned.
    std::string complete, verbs, b, commands, edgeOptions, medianOptions, masks, formats, help, kinds;
    for (std::string* pLine : {&complete, &verbs, &b, &commands, &edgeOptions, &medianOptions, &masks, &formats, &help,
                               &kinds})
        std::getline(lines, *pLine);
    EXPECT_TRUE(HasWord(complete, "-F _corvala_cli corvala-cli")) << complete;
    // The padding makes the match a whole word, even for the first and last verb in the line.
    for (const char* pszVerb : {"info", "convert", "run", "histogram", "batch", "recipe", "sweep", "crop", "help"})
        EXPECT_TRUE(HasWord(" " + verbs + " ", std::string(" ") + pszVerb + " ")) << verbs;
    EXPECT_EQ(b, "batch");
    EXPECT_TRUE(HasWord(commands, "edge-detect") && HasWord(commands, "split-merge")) << commands;
    EXPECT_TRUE(HasWord(edgeOptions, "--mask") && HasWord(edgeOptions, "--inverse") && HasWord(edgeOptions, "--quality"))
        << edgeOptions;
    // Each command's own options only: median reads none.
    EXPECT_FALSE(HasWord(medianOptions, "--mask")) << medianOptions;
    EXPECT_TRUE(HasWord(medianOptions, "--format")) << medianOptions;
    EXPECT_EQ(masks, "sobel");
    // The options before the verb and the value of -j must be stepped over to reach --format.
    EXPECT_EQ(formats, "bmp png tif jpg webp");
    EXPECT_EQ(help, "watershed");
    EXPECT_EQ(kinds, "red green blue rgb");
}

// One version, the project's: --version shows it with the licence, and so does the man page.
TEST(CliDocs, VersionAndLicenceAreTheProjects)
{
    int nExit = -1;
    const std::string strVersion = Capture(std::string(CORVALA_CLI_PATH) + " --version", nExit);
    EXPECT_EQ(nExit, 0);
    EXPECT_EQ(strVersion, std::string("corvala-cli ") + CORVALA_PROJECT_VERSION + " (MIT licence)\n");
    const std::string strPage = ReadAll(kManPage);
    // This text keeps its roff escapes, so the dash is searched for as \- here.
    EXPECT_TRUE(HasWord(strPage, std::string("\"corvala\\-cli ") + CORVALA_PROJECT_VERSION + "\"")) << strPage.substr(0, 200);
    EXPECT_TRUE(HasWord(strPage, ".SH LICENCE\nMIT"));
}

// The zsh function parses, and with compadd and _files standing in for zsh's own it offers what
// the bash one does.
TEST(CliDocs, ZshCompletesAsBashDoes)
{
    int nExit = -1;
    Capture("command -v zsh >/dev/null 2>&1", nExit);
    if (nExit != 0)
        GTEST_SKIP() << "zsh is not installed";
    const fs::path script = fs::temp_directory_path() / ("corvala-zsh-" + std::to_string(::getpid()) + ".zsh");
    std::ofstream(script) << "compadd() { [[ $1 == -- ]] && shift; print -r -- \"$*\"; }\n"
                             "_files() { print -r -- \"<files $*>\"; }\n"
                             "words=(corvala-cli ''); CURRENT=2\n"
                          << "source '" << kZsh.string() << "' >/dev/null || exit 9\n"
                          << "t() { words=(\"$@\"); CURRENT=$#; _corvala_cli; }\n"
                             "t corvala-cli run median --\n"
                             "t corvala-cli run edge-detect --formula ''\n"
                             "t corvala-cli histogram ''\n"
                             "t corvala-cli batch median -o ''\n"
                             "t corvala-cli run median ''\n";
    // -f keeps the user's own zsh settings out of the result.
    const std::string strOut = Capture("zsh -f " + script.string() + " 2>&1", nExit);
    fs::remove(script);
    ASSERT_EQ(nExit, 0) << strOut;
    std::istringstream lines(strOut);
    std::string median, formulas, kinds, folder, file;
    for (std::string* pLine : {&median, &formulas, &kinds, &folder, &file})
        std::getline(lines, *pLine);
    EXPECT_TRUE(HasWord(median, "--quality") && !HasWord(median, "--mask")) << median;
    EXPECT_EQ(formulas, "and or sum");
    EXPECT_EQ(kinds, "red green blue rgb");
    // -/ asks _files for directories only, as the batch output is a folder; the plain call below
    // has no arguments, hence the bare space.
    EXPECT_EQ(folder, "<files -/>");
    EXPECT_EQ(file, "<files >");
}
