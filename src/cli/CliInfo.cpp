// `info`: what a file's headers say, read without decoding its picture (a BMP's header fields as
// always; for the other formats the codec libraries' view of them).
#include "cli/CliCommands.h"
#include "cli/CliImageFiles.h"
#include "cli/CliMessage.h"
#include "dib/BmpSource.h"
#include "dib/Dib.h"
#include "io/ImageDecode.h"
#include "platform/EscapedText.h"
#include "platform/File.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <vector>

namespace {
// The size is tested first, so that a file of no bytes or one byte is simply not a BMP and no read
// is tried. Otherwise the signature "BM" at offset 0 decides.
bool IsBmp(CBmpSource& source)
{
    std::uint8_t magic[2] = {};
    return source.Size() >= 2 && source.ReadAt(0, magic, 2) && magic[0] == 'B' && magic[1] == 'M';
}

// The file's description as JSON; nullopt with the message in strError.
std::optional<nlohmann::ordered_json> Describe(CBmpSource& source, const std::string& strName, std::string& strError)
{
    // An ordered_json keeps keys in the order they are added, so the order of the assignments
    // below is the order in the JSON output.
    nlohmann::ordered_json j;
    j["file"] = strName;
    if (IsBmp(source)) {
        // The owner holds the block until this branch returns. The values are copied into j before
        // that, so the description does not depend on the block.
        CBlockOwner dib(ReadBmpFrom(source, &strError));
        const auto info = DibDescribe(dib.Get());
        if (!info)
            return std::nullopt;
        j["format"] = "BMP";
        j["width"] = info->nWidth;
        j["height"] = info->nHeight;
        j["top_down"] = info->bTopDown;
        j["bits_per_pixel"] = info->nBitCount;
        j["header"] = info->strHeaderKind;
        j["compression"] = info->strCompression;
        j["colours_in_table"] = info->nColourCount;
        return j;
    }
    const auto d = DescribeImageSource(source, strError);
    if (!d)
        return std::nullopt;
    // EXIF orientations 5 to 8 include a quarter turn, which swaps the sides: 4000 x 3000 stored
    // with orientation 6 is shown as 3000 x 4000. Values 1 to 4 only mirror or turn by 180 degrees
    // and keep the size.
    const bool bTurned = d->nExifOrientation >= 5;
    j["format"] = d->strFormat;
    j["width"] = d->nWidth;
    j["height"] = d->nHeight;
    j["shown_width"] = bTurned ? d->nHeight : d->nWidth;
    j["shown_height"] = bTurned ? d->nWidth : d->nHeight;
    j["bits_per_channel"] = d->nBitsPerChannel;
    j["reduced_to_8_bits"] = d->nBitsPerChannel > 8;
    j["channels"] = d->nChannels;
    j["alpha"] = d->bAlpha;
    j["colour_type"] = d->strColourType;
    j["palette_entries"] = d->nPaletteEntries;
    j["compression"] = d->strCompression;
    j["interlaced"] = d->bInterlaced;
    j["icc_profile"] = d->bIcc;
    // Both axes are needed for a resolution; with only one the key is null. Keys without a value
    // are still written, since PrintText looks them up and tests for null.
    if (d->dResolutionX && d->dResolutionY)
        j["resolution"] = {{"x", *d->dResolutionX}, {"y", *d->dResolutionY}, {"unit", d->strResolutionUnit}};
    else
        j["resolution"] = nullptr;
    // Orientation 0 stands for none given, and becomes null.
    if (d->nExifOrientation)
        j["exif_orientation"] = {{"value", d->nExifOrientation}, {"name", OrientationName(d->nExifOrientation)}};
    else
        j["exif_orientation"] = nullptr;
    j["frames"] = d->nFrames;
    return j;
}

// Chooses the byte source and leaves the description itself to Describe. In both branches the
// storage, bytes or file, is declared before the source that reads from it, and so outlives it.
std::optional<nlohmann::ordered_json> DescribeInput(const std::string& strInput, std::string& strError)
{
    if (const int nDescriptor = InputStreamDescriptor(strInput); nDescriptor >= 0) {
        std::vector<std::uint8_t> bytes;
        if (!ReadInputStream(nDescriptor, strInput, bytes, strError))
            return std::nullopt;
        CBmpBytesSource source(bytes.data(), bytes.size());
        return Describe(source, strInput, strError);
    }
    CFile file;
    if (!file.Open(strInput, CFile::modeRead)) {
        strError = "Cannot open the file " + EscapeControlCharacters(strInput) + "." +
                   (file.OpenFailure().empty() ? "" : " " + file.OpenFailure());
        return std::nullopt;
    }
    CBmpFileSource source(file);
    return Describe(source, strInput, strError);
}

// Gives a value as plain text: a string without the quotes that dump would add, anything else as
// dump writes it, so 24 becomes "24". The key must exist, because operator[] on a const object
// does not add a missing one and its behaviour is then undefined.
std::string Text(const nlohmann::ordered_json& j, const char* pszKey)
{
    const auto& v = j[pszKey];
    return v.is_string() ? v.get<std::string>() : v.dump();
}

// Prints from the same object that the JSON output uses, so a key renamed or dropped in Describe
// must be changed here too. A BMP has its own, smaller set of keys and returns early; the lines
// after that branch read keys a BMP description lacks.
void PrintText(const nlohmann::ordered_json& j)
{
    std::printf("file: %s\n", EscapeControlCharacters(j["file"].get<std::string>()).c_str());
    std::printf("format: %s\n", Text(j, "format").c_str());
    if (j["format"] == "BMP") {
        std::printf("size: %s x %s pixels%s\n", Text(j, "width").c_str(), Text(j, "height").c_str(),
                    j["top_down"].get<bool>() ? " (top-down)" : "");
        std::printf("bits per pixel: %s\n", Text(j, "bits_per_pixel").c_str());
        std::printf("header: %s\n", Text(j, "header").c_str());
        std::printf("compression: %s\n", Text(j, "compression").c_str());
        std::printf("colours in table: %s\n", Text(j, "colours_in_table").c_str());
        return;
    }
    std::printf("size: %s x %s pixels as stored", Text(j, "width").c_str(), Text(j, "height").c_str());
    // Comparing the widths is enough: the sides are either both swapped or both kept, and for a
    // square picture the swap changes no number.
    if (j["shown_width"] != j["width"])
        std::printf(", shown %s x %s", Text(j, "shown_width").c_str(), Text(j, "shown_height").c_str());
    std::printf("\n");
    std::printf("bits per channel: %s%s\n", Text(j, "bits_per_channel").c_str(),
                j["reduced_to_8_bits"].get<bool>() ? " (reduced to 8 with rounding)" : "");
    std::printf("channels: %s\n", Text(j, "channels").c_str());
    std::printf("alpha: %s\n", j["alpha"].get<bool>() ? "yes (shown over white)" : "no");
    std::printf("colour type: %s\n", Text(j, "colour_type").c_str());
    if (j["palette_entries"].get<int>() > 0)
        std::printf("palette entries: %s\n", Text(j, "palette_entries").c_str());
    std::printf("compression: %s%s\n", Text(j, "compression").c_str(),
                j["interlaced"].get<bool>() ? ", interlaced" : "");
    std::printf("ICC profile: %s\n", j["icc_profile"].get<bool>() ? "yes (not applied)" : "no");
    // Resolution values without a unit give only the ratio of the axes, so an empty unit is
    // printed as an aspect ratio.
    if (j["resolution"].is_null())
        std::printf("resolution: not given\n");
    else
        std::printf("resolution: %g x %g %s\n", j["resolution"]["x"].get<double>(), j["resolution"]["y"].get<double>(),
                    j["resolution"]["unit"].get<std::string>().empty()
                        ? "(aspect ratio)"
                        : j["resolution"]["unit"].get<std::string>().c_str());
    if (j["exif_orientation"].is_null())
        std::printf("EXIF orientation: none\n");
    else
        std::printf("EXIF orientation: %s (%s)\n", Text(j["exif_orientation"], "value").c_str(),
                    Text(j["exif_orientation"], "name").c_str());
    std::printf("frames: %s%s\n", Text(j, "frames").c_str(), j["frames"].get<int>() > 1 ? " (the first is read)" : "");
}
} // namespace

// Describes each input in turn and goes on after a failure, so one bad file does not hide the
// others. The exit code can rise from kExitBadInput to kExitRefused but not fall back: a bad file,
// then one too large, then another bad one ends as kExitRefused. The kind of failure is judged
// from the message text.
int CliInfo(const std::vector<std::string>& inputs, bool bJson)
{
    int nExit = kExitOk;
    nlohmann::ordered_json all = nlohmann::ordered_json::array();
    bool bFirst = true;
    for (const std::string& strInput : inputs) {
        std::string strError;
        const auto j = DescribeInput(strInput, strError);
        if (!j) {
            PrintCliMessage(strInput + ": " + (strError.empty() ? "Error reading DIB section." : strError));
            // Several inputs: a refusal for size or memory outranks a bad file.
            if (nExit != kExitRefused)
                nExit = IsSizeOrMemoryRefusal(strError) ? kExitRefused : kExitBadInput;
            continue;
        }
        if (bJson) {
            all.push_back(*j);
            continue;
        }
        // The blank line separates two printed descriptions. bFirst changes only when one is
        // printed, so a failed first input leaves no blank line at the top.
        if (!bFirst)
            std::printf("\n");
        bFirst = false;
        PrintText(*j);
    }
    // A single input gives one object, several give an array, even if it is empty. When the only
    // input failed, nothing is printed here and all[0] is not touched.
    if (bJson && (!all.empty() || inputs.size() > 1)) {
        const std::string text = inputs.size() == 1 ? all[0].dump(2) : all.dump(2);
        std::printf("%s\n", text.c_str());
    }
    return nExit;
}
