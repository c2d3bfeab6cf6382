/*
 * Prints how often each value from 0 to 255 occurs in the pictures, as lines of value and count or
 * as JSON. OpenAndPaint turns each input into a raster, and CountHistogram fills a table from it.
 * Text goes out as soon as an input is counted, while JSON objects are gathered in one array and
 * printed after the loop.
 */
#include "cli/CliCommands.h"

#include "cli/CliPicture.h"
#include "histogram/HistogramCounts.h"
#include "platform/EscapedText.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>

namespace {
const char* HistogramKindName(char cKind)
{
    switch (cKind) {
    case kHistogramRed:
        return "red";
    case kHistogramGreen:
        return "green";
    case kHistogramBlue:
        return "blue";
    default:
        return "rgb";
    }
}
} // namespace

int CliHistogram(char cKind, const std::vector<std::string>& inputs, bool bJson)
{
    int nExit = kExitOk;
    nlohmann::ordered_json all = nlohmann::ordered_json::array();
    for (const std::string& strInput : inputs) {
        CRaster source;
        if (const int nOpened = OpenAndPaint(strInput, source); nOpened != kExitOk) {
            // A file that cannot be read does not hide the others' counts; the worst code is kept.
            nExit = std::max(nExit, nOpened);
            continue;
        }
        CHistogramTable counts{};
        CountHistogram(cKind, source, counts);
        if (bJson) {
            nlohmann::ordered_json j;
            j["file"] = strInput;
            j["kind"] = HistogramKindName(cKind);
            j["width"] = source.Width();
            j["height"] = source.Height();
            j["counts"] = counts;
            all.push_back(std::move(j));
            continue;
        }
        if (inputs.size() > 1)
            std::printf("# %s\n", EscapeControlCharacters(strInput).c_str());
        for (int value = 0; value < 256; ++value)
            std::printf("%d %d\n", value, counts[std::size_t(value)]);
    }
    // One input gives a bare object and several give an array, even an empty one when they all
    // failed. A single input that failed prints nothing, so all[0] exists whenever it is used.
    if (bJson && (!all.empty() || inputs.size() > 1)) {
        // A file name may hold bytes that are not UTF-8. The default error handler would make dump
        // throw on them, whereas this one writes a replacement character.
        const auto eReplace = nlohmann::ordered_json::error_handler_t::replace;
        const std::string text = inputs.size() == 1 ? all[0].dump(-1, ' ', false, eReplace) : all.dump(-1, ' ', false, eReplace);
        std::printf("%s\n", text.c_str());
    }
    return nExit;
}
