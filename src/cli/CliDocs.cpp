/*
 * Builds the man page and the bash and zsh completion scripts as strings. Verbs and options come
 * from OutlineCliArguments, commands from CommandTable, so most of the text follows those tables.
 * For the man page, Roff escapes inserted text and the writer helpers lay it out in tagged
 * paragraphs. Both completion scripts wrap CompletionBody, whose shell code first works out the
 * verb and command already typed and then picks what to offer. Some verb, option and positional
 * names are compared here as literals, so renaming one in the outline means changing it here too.
 */
#include "cli/CliDocs.h"

#include "cli/CliArguments.h"
#include "command/CommandOptions.h"
#include "command/CommandReference.h"
#include "command/CommandTable.h"
#include "io/ImageFormats.h"
#include "platform/Version.h"
#include "res/Menus.h"

#include <algorithm>
#include <set>
#include <sstream>

namespace {
// word after a separator, unless text is empty (appended, which GCC's -Wrestrict does not misread).
void AppendJoined(std::string& text, const char* pszSeparator, const std::string& word)
{
    if (!text.empty())
        text.append(pszSeparator);
    text.append(word);
}

// Man page ------------------------------------------------------------------------------------------

// Text as roff reads it: backslashes and dashes escaped, a line never starting a request.
std::string Roff(const std::string& strText)
{
    std::string out;
    for (const char c : strText) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    // Makes ".bmp" into "\&.bmp", which prints the same but is not read as a request. Only the
    // start of the text is looked at, which is why WriteHelpText passes its text line by line.
    if (!out.empty() && (out[0] == '.' || out[0] == '\''))
        out.insert(0, "\\&");
    return out;
}

// A positional is shown in italics by its first name, with dots when it repeats. An option lists
// all its names in bold: -o and --output-dir with a value give "-o, --output-dir VALUE". The names
// list must not be empty.
std::string OptionHeading(const CCliOptionOutline& option)
{
    if (option.bPositional)
        return "\\fI" + Roff(option.names.front()) + "\\fR" + (option.bRepeated ? "..." : "");
    std::string text;
    for (const std::string& name : option.names)
        AppendJoined(text, ", ", "\\fB" + Roff(name) + "\\fR");
    return text + (option.bTakesValue ? " \\fIVALUE\\fR" : "");
}

void WriteOptions(std::ostringstream& page, const std::vector<CCliOptionOutline>& options)
{
    for (const CCliOptionOutline& option : options)
        page << ".TP\n" << OptionHeading(option) << "\n" << Roff(option.strHelp) << "\n";
}

// Optional options are left to the closing "[verb options]"; positionals and required options are
// spelled out, with brackets around a positional that may be omitted. A required option appears
// under its last name and is written with VALUE without a look at bTakesValue.
std::string Synopsis(const CCliVerbOutline& verb)
{
    std::string text = "\\fBcorvala\\-cli\\fR [\\fIOPTIONS\\fR] \\fB" + Roff(verb.strName) + "\\fR";
    for (const CCliOptionOutline& option : verb.options) {
        if (!option.bPositional && !option.bRequired)
            continue;
        const std::string strWord = option.bPositional ? "\\fI" + Roff(option.names.front()) + "\\fR" +
                                                             (option.bRepeated ? "..." : "")
                                                       : "\\fB" + Roff(option.names.back()) + "\\fR \\fIVALUE\\fR";
        text.append(" ");
        if (!option.bRequired)
            text.append("[");
        text.append(strWord);
        if (!option.bRequired)
            text.append("]");
    }
    return text + " [\\fIverb options\\fR]";
}

// A help text of the table (CommandReference.h) as roff: paragraphs; "  --name VALUE" lines of its
// options list as tagged paragraphs, their indented lines as the tag's body.
void WriteHelpText(std::ostringstream& page, const std::string& strHelp)
{
    std::istringstream lines(strHelp);
    std::string line;
    // Starts true so that the first text line opens a paragraph. Blank lines only set the flag, so
    // several in a row still give a single .PP.
    bool bParagraph = true;
    while (std::getline(lines, line)) {
        if (line.empty()) {
            bParagraph = true;
            continue;
        }
        if (line.rfind("  --", 0) == 0 && line.rfind("      ", 0) != 0) {
            // For "  --size N" nameEnd is 8, which gives the tag --size and the italic N. Without
            // a value nameEnd is npos; substr then clamps the huge length to the end of the line.
            const std::size_t nameEnd = line.find(' ', 2);
            page << ".TP\n\\fB" << Roff(line.substr(2, nameEnd - 2)) << "\\fR"
                 << (nameEnd == std::string::npos ? "" : " \\fI" + Roff(line.substr(nameEnd + 1)) + "\\fR") << "\n";
            // The indented lines that follow must stay in the tag's body, and a .PP before them
            // would end it.
            bParagraph = false;
            continue;
        }
        if (bParagraph)
            page << ".PP\n";
        bParagraph = false;
        // Leading spaces are dropped because roff breaks the output line at an indented text line
        // instead of filling it.
        const std::size_t start = line.find_first_not_of(' ');
        page << Roff(line.substr(start)) << "\n";
    }
}

// Completions ---------------------------------------------------------------------------------------

// What a value of an option, or a positional, may be completed with.
struct CCompletion {
    // CompletionCode looks at bFolders first, then bFiles, then this list, so the words count only
    // while both flags are false. With no words and no flag set, nothing is offered.
    std::vector<std::string> words; // these names
    bool bFiles = false;           // else file names
    bool bFolders = false;         // else folder names
};

std::vector<std::string> CommandNames()
{
    std::vector<std::string> names;
    for (const CCommandInfo& command : CommandTable())
        if (command.pszCliName)
            names.emplace_back(command.pszCliName);
    return names;
}

std::vector<std::string> FormatNames()
{
    std::vector<std::string> names;
    // Listed by hand, unlike the commands: a further format is offered after --format only once it
    // is added here.
    for (const EImageFormat eFormat : {EImageFormat::Bmp, EImageFormat::Png, EImageFormat::Tiff, EImageFormat::Jpeg,
                                      EImageFormat::Webp})
        names.emplace_back(ImageFormatExtension(eFormat));
    return names;
}

// The table is asked for the name without its two dashes, so a short name such as -o is never a
// command option.
bool IsCommandOption(const std::string& strName)
{
    return strName.rfind("--", 0) == 0 && FindCommandOption(strName.substr(2)) != nullptr;
}

// The fixed names are decided before the command table is asked. Command options of kind Choice or
// Mask offer their choices; every other value, such as a number, gets an empty completion.
CCompletion ValueCompletion(const std::string& strOption)
{
    if (strOption == "--format")
        return {FormatNames()};
    if (strOption == "-o" || strOption == "--output-dir" || strOption == "--tiles-dir")
        return {{}, false, true};
    if (strOption == "--recipe" || strOption == "--save-recipe" || strOption == "--output")
        return {{}, true};
    if (IsCommandOption(strOption)) {
        // Dereferencing relies on IsCommandOption having just found the same name.
        const COptionDescriptor& option = *FindCommandOption(strOption.substr(2));
        if (option.eKind == EOptionKind::Choice || option.eKind == EOptionKind::Mask)
            return {std::vector<std::string>(option.choices.begin(), option.choices.end())};
    }
    return {};
}

// Names without a case here are completed as files, so a new positional that is something else
// needs its own case. A rectangle is free text and offers nothing.
CCompletion PositionalCompletion(const std::string& strVerb, const std::string& strName)
{
    if (strName == "command") {
        std::vector<std::string> names = CommandNames();
        // histogram is added by hand because its help text comes from HistogramHelpText and not
        // from a row of the command table.
        if (strVerb == "help")
            names.emplace_back("histogram");
        return {names};
    }
    if (strName == "kind")
        return {{"red", "green", "blue", "rgb"}};
    if (strName == "rect")
        return {};
    return {{}, true};
}

// The words once each, in their order (a verb's --threads is the tool's too).
std::string Words(const std::vector<std::string>& words)
{
    std::string text;
    std::set<std::string> seen;
    // insert tells whether the word was new, so a repeated one is dropped at its second place and
    // the first keeps its position.
    for (const std::string& word : words)
        if (seen.insert(word).second)
            AppendJoined(text, " ", word);
    return text;
}

// Options of a verb that are not a command's (run, batch and sweep declare every command's; the
// completion offers only those of the command named).
std::vector<std::string> VerbOwnOptionNames(const CCliVerbOutline& verb)
{
    std::vector<std::string> names;
    for (const CCliOptionOutline& option : verb.options)
        if (!option.bPositional)
            for (const std::string& name : option.names)
                if (!IsCommandOption(name))
                    names.push_back(name);
    return names;
}

// Decides where command options are offered and where the man page points to COMMANDS. help names
// a command too but is not listed, so it is offered none of that command's options.
bool VerbTakesCommand(const CCliVerbOutline& verb)
{
    return verb.strName == "run" || verb.strName == "batch" || verb.strName == "sweep";
}

// Filters the full option list by what the command reads, and adds the dashes the table's names
// lack.
std::vector<std::string> CommandOwnOptionNames(const CCommandInfo& command)
{
    std::vector<std::string> names;
    for (const COptionDescriptor* option : AllCommandOptions())
        if (CommandReadsOption(command, *option))
            names.push_back(std::string("--") + option->pszName);
    return names;
}

// Merges the tool's options with those of every verb, the set removing names that several verbs
// share. The verb is not kept, so the generated script treats a name found here as taking a value
// under any verb.
std::vector<std::string> OptionsTakingValues(const CCliOutline& outline)
{
    std::set<std::string> names;
    for (const CCliOptionOutline& option : outline.options)
        if (option.bTakesValue)
            names.insert(option.names.begin(), option.names.end());
    for (const CCliVerbOutline& verb : outline.verbs)
        for (const CCliOptionOutline& option : verb.options)
            if (option.bTakesValue && !option.bPositional)
                names.insert(option.names.begin(), option.names.end());
    return {names.begin(), names.end()};
}

std::vector<std::string> ToolOptionNames(const CCliOutline& outline)
{
    // Put in by hand; should the outline list it as well, Words removes the second one.
    std::vector<std::string> names{"--help"};
    for (const CCliOptionOutline& option : outline.options)
        names.insert(names.end(), option.names.begin(), option.names.end());
    return names;
}

// The shell code that fills the reply with a completion: bash (compgen) or zsh (compadd, _files).
std::string CompletionCode(const CCompletion& completion, bool bZsh)
{
    // The lone ":" is the shell's do-nothing command. Callers append "; return 0" or " ;;" to this
    // text, and an empty string before the first of these would be a syntax error.
    if (bZsh)
        return completion.bFolders ? "_files -/" : completion.bFiles ? "_files" : completion.words.empty() ? ":" :
                                                                       "compadd -- " + Words(completion.words);
    if (completion.bFolders)
        return "COMPREPLY=($(compgen -d -- \"$cur\"))";
    if (completion.bFiles)
        return "COMPREPLY=($(compgen -f -- \"$cur\"))";
    // compgen filters the words by $cur itself, whereas zsh's compadd does its own matching. The
    // "--" keeps a $cur that starts with a dash from being read as an option of compgen.
    return "COMPREPLY=($(compgen -W \"" + Words(completion.words) + "\" -- \"$cur\"))";
}

// The part both shells share: which verb and command the words name, then what to offer.
// $words holds the line's words, $cword the index of the one being completed (zsh: from 1).
std::string CompletionBody(bool bZsh)
{
    const CCliOutline outline = OutlineCliArguments();
    std::ostringstream s;
    const std::string strVerbs = [&] {
        std::vector<std::string> names;
        for (const CCliVerbOutline& verb : outline.verbs)
            names.push_back(verb.strName);
        return Words(names);
    }();
    // zsh arrays count from 1 and bash arrays from 0, so the word after the program's name is
    // words[2] in one and words[1] in the other. The same shift decides the index of the first
    // positional below.
    const char* pszFirst = bZsh ? "2" : "1";
    // This loop walks the words before the cursor. In "run --format png median" run becomes the
    // verb, --format sets skip, png is passed over because of it, and median becomes the first
    // positional and so the command. Without skip, png would be taken for the command.
    s << "    local verb=\"\" command=\"\" skip=\"\" i w\n"
      << "    local -a positionals=()\n"
      << "    for ((i = " << pszFirst << "; i < cword; i++)); do\n"
      << "        w=${words[i]}\n"
      << "        if [[ -n $skip ]]; then skip=\"\"; continue; fi\n"
      << "        case $w in\n"
      << "        " << [&] {
             std::string cases;
             // The names form one case pattern placed ahead of "-*". A shell case takes the first
             // match, so in the other order skip would never be set.
             for (const std::string& name : OptionsTakingValues(outline))
                 AppendJoined(cases, "|", name);
             return cases;
         }()
      << ") skip=1; continue ;;\n"
      << "        -*) continue ;;\n"
      << "        esac\n"
      << "        if [[ -z $verb ]]; then verb=$w; else positionals+=(\"$w\"); fi\n"
      << "    done\n"
      << "    [[ ${#positionals[@]} -gt 0 ]] && command=${positionals[" << (bZsh ? "1" : "0") << "]}\n";
    // The value of the option before the word.
    s << "    case $prev in\n";
    // Values are handled before the verb is looked at, and each branch returns. An option whose
    // value has nothing to offer therefore stops here too, instead of falling through to the verbs
    // or positionals.
    for (const std::string& name : OptionsTakingValues(outline)) {
        s << "    " << name << ") " << CompletionCode(ValueCompletion(name), bZsh) << "; return 0 ;;\n";
    }
    s << "    esac\n";
    // No verb yet.
    s << "    if [[ -z $verb ]]; then\n"
      << "        if [[ $cur == -* ]]; then " << CompletionCode({{ToolOptionNames(outline)}}, bZsh)
      << "; else " << CompletionCode({{Words({strVerbs})}}, bZsh) << "; fi\n"
      << "        return 0\n"
      << "    fi\n";
    // Options of the verb, and of its command.
    s << "    if [[ $cur == -* ]]; then\n"
      << "        case $verb in\n";
    for (const CCliVerbOutline& verb : outline.verbs) {
        std::vector<std::string> names = VerbOwnOptionNames(verb);
        // The tool's options are valid after the verb as well, so each verb offers them; names in
        // both lists are merged by Words in CompletionCode.
        const std::vector<std::string> tool = ToolOptionNames(outline);
        names.insert(names.end(), tool.begin(), tool.end());
        if (!VerbTakesCommand(verb)) {
            s << "        " << verb.strName << ") " << CompletionCode({names}, bZsh) << " ;;\n";
            continue;
        }
        // For these verbs the script gets an inner case with one branch per command. Its "*"
        // branch serves a line with no command yet, or an unknown one, and offers only the verb's
        // and the tool's options.
        s << "        " << verb.strName << ")\n"
          << "            case $command in\n";
        for (const CCommandInfo& command : CommandTable()) {
            if (!command.pszCliName)
                continue;
            // A fresh copy for each command, so that one command's options do not pile up in the
            // next branch.
            std::vector<std::string> all = names;
            const std::vector<std::string> own = CommandOwnOptionNames(command);
            all.insert(all.end(), own.begin(), own.end());
            s << "            " << command.pszCliName << ") " << CompletionCode({all}, bZsh) << " ;;\n";
        }
        s << "            *) " << CompletionCode({names}, bZsh) << " ;;\n"
          << "            esac ;;\n";
    }
    s << "        esac\n"
      << "        return 0\n"
      << "    fi\n";
    // Positionals.
    s << "    case $verb in\n";
    for (const CCliVerbOutline& verb : outline.verbs) {
        std::vector<std::string> positionals;
        for (const CCliOptionOutline& option : verb.options)
            if (option.bPositional)
                positionals.push_back(option.names.front());
        if (positionals.empty()) {
            s << "    " << verb.strName << ") ;;\n";
            continue;
        }
        s << "    " << verb.strName << ")\n        case ${#positionals[@]} in\n";
        // The branch number is the count of positionals already typed. Three positionals give
        // branches 0, 1 and "*"; the last takes the open end so that a repeated one, such as a
        // list of files, keeps being completed.
        for (std::size_t i = 0; i + 1 < positionals.size(); ++i)
            s << "        " << i << ") " << CompletionCode(PositionalCompletion(verb.strName, positionals[i]), bZsh)
              << " ;;\n";
        s << "        *) " << CompletionCode(PositionalCompletion(verb.strName, positionals.back()), bZsh) << " ;;\n"
          << "        esac ;;\n";
    }
    s << "    esac\n"
      << "    return 0\n";
    return s.str();
}
} // namespace

std::string CliManPage()
{
    const CCliOutline outline = OutlineCliArguments();
    std::ostringstream page;
    // NAME takes what follows the first ": " in the tool's help, so that help must keep a prefix
    // ending in a colon and a space.
    page << ".\\\" Made from corvala-cli's command table when it is built.\n"
         << ".TH CORVALA\\-CLI 1 \"\" \"corvala\\-cli " << kCorvalaVersion << "\" \"User Commands\"\n"
         << ".SH NAME\ncorvala\\-cli \\- " << Roff(outline.strHelp.substr(outline.strHelp.find(": ") + 2)) << "\n"
         << ".SH SYNOPSIS\n";
    for (const CCliVerbOutline& verb : outline.verbs)
        page << ".br\n" << Synopsis(verb) << "\n";
    // Literal text here carries its font codes and escaped dashes by hand, and only inserted
    // strings go through Roff. Passing the whole through it would turn the backslashes of the
    // codes into printed ones.
    page << ".SH DESCRIPTION\n"
         << "corvala\\-cli runs the image commands of the Corvala workbench on image files, through the same code as "
            "the window: each result is the picture the window would show.\n"
         << ".PP\nInputs may be " << Roff(ReadableFormatNames())
         << "; the type is read from the content. \\fB\\-\\fR reads the standard input, as does a pipe the shell "
            "passes as /dev/fd/N (<(...)). Outputs are written in the format of their extension or of "
            "\\fB\\-\\-format\\fR: .bmp, .png, .tif, .jpg (quality 95, or \\fB\\-\\-quality\\fR), .webp (lossless, "
            "or lossy with \\fB\\-\\-quality\\fR); \\fB\\-\\fR writes the standard output.\n"
         << ".PP\nEvery message is one line on the standard error, after \"corvala\\-cli: \".\n"
         << ".SH OPTIONS\nThese are taken before or after the verb.\n";
    WriteOptions(page, outline.options);
    page << ".SH VERBS\n";
    for (const CCliVerbOutline& verb : outline.verbs) {
        page << ".SS " << Roff(verb.strName) << "\n" << Roff(verb.strHelp) << ".\n";
        if (verb.strName == "histogram") {
            WriteHelpText(page, HistogramHelpText());
            page << ".PP\n";
        }
        std::vector<CCliOptionOutline> own;
        // Command options are left out here because each command lists its own under COMMANDS.
        // Positionals are kept without asking the table. The last name is the one tested, since
        // only a name with two dashes can match.
        std::copy_if(verb.options.begin(), verb.options.end(), std::back_inserter(own),
                     [](const CCliOptionOutline& option) { return option.bPositional || !IsCommandOption(option.names.back()); });
        WriteOptions(page, own);
        if (VerbTakesCommand(verb))
            page << ".PP\nand the options of the command named (see \\fBCOMMANDS\\fR).\n";
    }
    page << ".SH COMMANDS\nThe image commands of \\fBrun\\fR, \\fBbatch\\fR and \\fBsweep\\fR; "
            "\\fBcorvala\\-cli help\\fR \\fICOMMAND\\fR prints the same.\n";
    for (const CCommandInfo& command : CommandTable()) {
        if (!command.pszCliName)
            continue;
        page << ".SS " << Roff(command.pszCliName) << "\n";
        // The frame and --threads notes close every command's text: said once, below.
        std::string strHelp = CommandHelpText(command);
        // The marker has to match the wording CommandHelpText produces. If it is not found, the
        // text stays whole here and NOTES comes out empty.
        if (const std::size_t at = strHelp.find("\nEvery result has"); at != std::string::npos)
            strHelp.erase(at);
        // Skips the first line of the help. With no line feed, npos + 1 wraps to 0 and the whole
        // text is kept.
        WriteHelpText(page, strHelp.substr(strHelp.find('\n') + 1));
    }
    page << ".SH NOTES\n";
    // Takes the shared closing notes from one command's help, using invert as the sample. If that
    // command or the marker is missing, the string is empty and WriteHelpText writes nothing under
    // the heading.
    WriteHelpText(page, [] {
        const CCommandInfo* pAny = FindCommandByCliName("invert");
        const std::string strHelp = pAny ? CommandHelpText(*pAny) : std::string();
        const std::size_t at = strHelp.find("\nEvery result has");
        return at == std::string::npos ? std::string() : strHelp.substr(at + 1);
    }());
    // These numbers are typed by hand and must agree with ECliExit in CliCommands.h. In the
    // examples, .nf keeps roff from joining the lines.
    page << ".SH EXIT STATUS\n0 success, 1 bad usage, 2 bad input file, 3 command refused, 4 some batch files "
            "failed, 130 interrupted.\n"
         << ".SH EXAMPLES\n.nf\ncorvala\\-cli run median photo.jpg smooth.png\n"
            "corvala\\-cli batch genetic \\-\\-random\\-seed 7 \\-j 4 \\-\\-format png \\-o out photos/\n"
            "corvala\\-cli histogram \\-\\-json red a.png b.png\n.fi\n"
         << ".SH LICENCE\n" << kCorvalaLicence << "; see the LICENSE file installed with the documentation.\n";
    return page.str();
}

std::string CliBashCompletion()
{
    std::ostringstream s;
    // The bash variables are copied to the names CompletionBody expects: words, cword, cur and
    // prev. In the last line, "-o filenames" has replies treated as file names, for instance with
    // a slash after a folder, and "-o bashdefault" lets bash try its own completions when the
    // reply is empty.
    s << "# bash completion for corvala-cli " << kCorvalaVersion << ", made from its command table.\n"
      << "_corvala_cli()\n{\n"
      << "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
      << "    local -a words=(\"${COMP_WORDS[@]}\")\n"
      << "    local cword=$COMP_CWORD\n"
      << "    COMPREPLY=()\n"
      << CompletionBody(false) << "}\n"
      << "complete -o filenames -o bashdefault -F _corvala_cli corvala-cli\n";
    return s.str();
}

std::string CliZshCompletion()
{
    std::ostringstream s;
    // The #compdef tag must stay the first line, as zsh's compinit looks for it there. zsh
    // provides words itself, so only cword is set from CURRENT. The closing call is needed because
    // on first use the file's body is run as the completion function, and defining the inner
    // function alone would offer nothing.
    s << "#compdef corvala-cli\n"
      << "# zsh completion for corvala-cli " << kCorvalaVersion << ", made from its command table.\n"
      << "_corvala_cli()\n{\n"
      << "    local cur=${words[CURRENT]} prev=${words[CURRENT-1]}\n"
      << "    local cword=$CURRENT\n"
      << CompletionBody(true) << "}\n"
      << "_corvala_cli \"$@\"\n";
    return s.str();
}
