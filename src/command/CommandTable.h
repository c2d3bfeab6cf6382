#pragma once
// The one table of image commands. Menus, toolbar, the view's command map, the CLI's command list and
// its help are all built from it; adding a command is one row plus its function.
#include "command/CommandOptions.h"
#include "command/CommandTypes.h"
#include "platform/Colour.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

enum class EProgressControl {
    Stepped,       // created and advanced by the command
    NeverAdvanced, // created, left at 0
    None,          // not created
};

inline constexpr int kKeepExtraHeight = -1;

// What the frame's result raster holds when the command starts.
enum class EResultStart {
    Zeroed,  // all black: the command leaves some pixels as they are
    Written, // anything: the command and the border together write every pixel of every run that
             // finishes (a test runs each so marked on a result raster full of another colour)
};

// Bytes a command needs beside its source and result rasters on a w x h image; nullopt on overflow.
using WorkingBytesFn = std::optional<std::uint64_t> (*)(int nWidth, int nHeight, const CCommandParams& params);

struct CCommandInfo {
    int nId;                // command id (res/Resource.h); menu text and prompt come from res/
    const char* pszCliName; // name in corvala-cli
    EProgressControl eProgressControl;
    COLORREF crBorder;              // the one-pixel frame drawn at the end
    int nExtraResultRows;           // the result raster is h + this high
    int nExtraHeight;               // what m_nExtraHeight becomes, or kKeepExtraHeight
    char cHistogramKind;            // 'r', 'g', 'b', 's' for the histogram commands, else 0
    CommandFn pfnRun;               // nullptr for the histograms, which show a window instead
    WorkingBytesFn pfnWorkingBytes; // nullptr when a command needs only a few rows beside its rasters
    std::span<const COptionDescriptor* const> options; // the options it reads, in the order help lists them
    EResultStart eResultStart = EResultStart::Zeroed;
};

std::span<const CCommandInfo> CommandTable();
const CCommandInfo* FindCommand(int nId);
const CCommandInfo* FindCommandByCliName(std::string_view name);
