/*
 * Writes the help of one command, the help of the histogram verb and the whole Markdown reference
 * as strings for the caller to output. The facts come from the command table, the option
 * descriptors and the CommandHelp texts, so a changed range or default appears in both forms. The
 * terminal texts are broken into lines by Wrapped, while the Markdown keeps its paragraphs whole.
 * CommandReferenceMarkdown goes through the table twice, first for the summary with links and then
 * for the sections they lead to.
 */
#include "command/CommandReference.h"

#include "command/CommandHelp.h"
#include "command/CommandOptions.h"
#include "command/ResultLabel.h"
#include "res/Menus.h"

#include <algorithm>

namespace {
// Counted in bytes of the string, with the indent included.
constexpr std::size_t kColumns = 100;

// The words of `text` in lines of at most kColumns, each starting with `indent`.
std::string Wrapped(const std::string& text, const std::string& indent)
{
    std::string out, line = indent;
    std::size_t at = 0;
    while (at < text.size()) {
        // The last word has no space after it; min turns find's npos into the end of the text. The
        // step to end + 1 then goes past the end and stops the loop.
        const std::size_t end = std::min(text.find(' ', at), text.size());
        const std::string word = text.substr(at, end - at);
        at = end + 1;
        // Two spaces in a row give an empty word, so runs of spaces shrink to one.
        if (word.empty())
            continue;
        // The 1 is the space before the word: a line of 95 takes a word of 4 to reach exactly 100,
        // and a word of 5 starts a new line. A word too long for any line stands alone, because a
        // line holding only its indent is never broken.
        if (line.size() > indent.size() && line.size() + 1 + word.size() > kColumns) {
            out += line + "\n";
            line = indent;
        }
        line += (line.size() > indent.size() ? " " : "") + word;
    }
    // The last line is still pending when the loop ends. An empty text therefore gives one line
    // with just the indent.
    return out + line + "\n";
}

// The word the help shows for the value.
const char* ValueName(EOptionKind eKind)
{
    switch (eKind) {
    case EOptionKind::Choice:
        return "NAME";
    case EOptionKind::Integer:
        return "N";
    case EOptionKind::Flag:
        // A flag shows no value, and CommandHelpText also leaves out the space before it.
        return "";
    case EOptionKind::Point:
        return "X,Y";
    case EOptionKind::Mask:
        return "MASK";
    }
    return "";
}

const char* KindText(EOptionKind eKind)
{
    switch (eKind) {
    case EOptionKind::Choice:
        return "choice";
    case EOptionKind::Integer:
        return "integer";
    case EOptionKind::Flag:
        return "flag";
    case EOptionKind::Point:
        return "X,Y";
    case EOptionKind::Mask:
        return "mask";
    }
    return "";
}

// "and, or or sum" for a choice; the range in words for the others.
std::string ValuesText(const COptionDescriptor& option)
{
    // The mask's pszRange says only "a mask name", so the names are written out from the choices
    // here.
    if (option.eKind == EOptionKind::Mask) {
        std::string names;
        for (const char* pszName : option.choices)
            names += (names.empty() ? "" : ", ") + std::string(pszName);
        return names + ", or nine numbers a,b,c,d,e,f,g,h,i";
    }
    return option.pszRange;
}

std::string Title(const CCommandInfo& command) { return CommandTitle(command.nId); }
} // namespace

std::string CommandHelpText(const CCommandInfo& command)
{
    // A string cannot be built from a null pointer, so a row without a CLI name starts with an
    // empty name.
    std::string text = std::string(command.pszCliName ? command.pszCliName : "") + ": " + Title(command) + " (" +
                       MenuPathOf(command.nId) + ")\n\n";
    // A row without help texts still gets its title and its options.
    if (const CCommandHelp* help = FindCommandHelp(command)) {
        text += Wrapped(help->pszComputes, "");
        if (*help->pszDiffers)
            text += "\n" + Wrapped(std::string("How it differs: ") + help->pszDiffers, "");
    }
    text += "\n";
    if (command.options.empty()) {
        text += "Options: none of its own.\n";
    } else {
        text += "Options:\n";
        for (const COptionDescriptor* option : command.options) {
            text += "  --" + std::string(option->pszName) + (option->eKind == EOptionKind::Flag ? "" : " ") +
                    ValueName(option->eKind) + "\n";
            text += Wrapped(std::string(option->pszHelp) + ".", "      ");
            // A flag's default is the fixed word "off", since OptionDefaultText would give
            // "false", a value the line above does not show.
            if (option->eKind == EOptionKind::Flag)
                text += "      Default: off.\n";
            else
                text += Wrapped(KindText(option->eKind) + std::string(": ") + ValuesText(*option) + "; default " +
                                    OptionDefaultText(*option) + ".",
                                "      ");
        }
    }
    text += '\n';
    text += Wrapped(CommonResultHelp(), "");
    text += '\n';
    text += Wrapped("With every verb: --threads N (the same picture for every count), --plain (the plain "
                    "versions of the algorithms, the same picture).",
                    "");
    return text;
}

std::string HistogramHelpText()
{
    // Both paragraphs are written without a test, unlike a command's, so pszDiffers is expected to
    // hold text here.
    const CCommandHelp& help = HistogramHelp();
    return "histogram KIND INPUT: the workbench's histograms (Histogram menu), as 256 lines \"value count\"\n\n" +
           Wrapped(help.pszComputes, "") + "\n" + Wrapped(std::string("How it differs: ") + help.pszDiffers, "") +
           "\nKIND: red, green, blue or rgb.\n";
}

std::string CommandReferenceMarkdown()
{
    std::string md =
        "# Corvala's image commands\n\n"
        "<!-- Made by `corvala-cli list --markdown` from the command table; a test checks that it is up to "
        "date. -->\n\n"
        "Every command runs the same way from the window, `corvala-cli run COMMAND INPUT OUTPUT [options]`, "
        "`corvala-cli batch` and Python's `corvala.run(command, image, **options)` (options with underscores: "
        "`output_type`) or `corvala.COMMAND(image, **options)` (dashes as underscores: `corvala.edge_detect`). "
        "A command takes only the options listed under it; any other is refused.\n\n" +
        std::string(CommonResultHelp()) +
        " Every command also takes `--threads N` (Python `threads=`) and `--plain` (`plain=True`): neither "
        "changes the picture.\n\n";
    md += "| command | menu | options |\n|---|---|---|\n";
    // Rows without a CLI name are skipped here and in the second loop alike, so that every link in
    // this summary has a section.
    for (const CCommandInfo& command : CommandTable()) {
        if (!command.pszCliName)
            continue;
        std::string options;
        for (const COptionDescriptor* option : command.options)
            options += (options.empty() ? "" : ", ") + std::string("`--") + option->pszName + "`";
        // The link target after # repeats the CLI name, which the second loop uses as the
        // section's heading; the two must stay the same text for the link to work.
        md += "| [`" + std::string(command.pszCliName) + "`](#" + command.pszCliName + ") | " +
              MenuPathOf(command.nId) + " | " + (options.empty() ? "none" : options) + " |\n";
    }
    for (const CCommandInfo& command : CommandTable()) {
        if (!command.pszCliName)
            continue;
        md += "\n## " + std::string(command.pszCliName) + "\n\n" + Title(command) + " (" + MenuPathOf(command.nId) +
              ").\n\n";
        if (const CCommandHelp* help = FindCommandHelp(command)) {
            md += std::string(help->pszComputes) + "\n\n";
            if (*help->pszDiffers)
                md += "**How it differs:** " + std::string(help->pszDiffers) + "\n\n";
        }
        if (command.options.empty()) {
            md += "Options: none of its own.\n";
            // Goes on to the next command without a table, so anything added after the option
            // table below would be missed for commands without options.
            continue;
        }
        md += "| option | Python | values | default | meaning |\n|---|---|---|---|---|\n";
        for (const COptionDescriptor* option : command.options) {
            const bool bFlag = option->eKind == EOptionKind::Flag;
            std::string strDefault = "off";
            // Defaults other than a flag's are set as code. The random seed shows "the clock in
            // seconds", so the reference does not vary with the time it is made.
            if (!bFlag) {
                strDefault = "`";
                strDefault += OptionDefaultText(*option);
                strDefault += '`';
            }
            // Five cells, in the order of the heading row above; a new column has to be added in
            // both, and in the rule line of dashes.
            md += "| `--" + std::string(option->pszName) + "` | `" + OptionKeyword(*option) + "` | " +
                  (bFlag ? std::string("flag") : ValuesText(*option)) + " | " + strDefault + " | " + option->pszHelp +
                  " |\n";
        }
    }
    // The histogram section is added by hand after the commands, with its texts from
    // HistogramHelp, and has no row in the summary table above.
    const CCommandHelp& histogram = HistogramHelp();
    md += "\n## histogram\n\n`corvala-cli histogram KIND INPUT`, Python `corvala.histogram(kind, image)`: "
          "the workbench's histograms (Histogram menu), as 256 counts.\n\n" +
          std::string(histogram.pszComputes) + "\n\n**How it differs:** " + histogram.pszDiffers + "\n";
    return md;
}
