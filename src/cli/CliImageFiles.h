#pragma once
// The CLI's inputs and outputs: a path, or "-" for standard input or output, in any format io/ reads
// (type from the content) or writes (type from --format, else the output's extension).
#include "dib/CorvalaDoc.h"
#include "io/ImageEncode.h"
#include "io/ImageFormats.h"
#include "platform/MemoryBudget.h"
#include "platform/Raster.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

inline constexpr const char* kStandardStream = "-";

// Standard input, whole (up to MaxBmpFileBytes()); false with the reason in strError when it is too
// long, cannot be read, or its first bytes are of no format the program reads.
bool ReadStandardInput(std::vector<std::uint8_t>& bytes, std::string& strError);

// The descriptor to read an input from as a stream: 0 for "-"; N for /dev/fd/N (or /proc/self/fd/N)
// when N is an open pipe or socket, as a shell's process substitution <(...) gives; -1 for any other
// path, which is opened as a file (and refused when it is a named FIFO).
int InputStreamDescriptor(const std::string& strInput);
// The stream on the descriptor, whole, as ReadStandardInput reads standard input.
bool ReadInputStream(int nDescriptor, const std::string& strInput, std::vector<std::uint8_t>& bytes,
                     std::string& strError);

// Opens strInput into the document ("-": standard input, read up to the largest file the pixel limit
// allows, MaxBmpFileBytes()). False when the document holds no image; the user has been told why.
bool OpenCliInput(CCorvalaDoc& doc, const std::string& strInput);

// Writes the raster's top nRows rows to strOutput ("-": standard output) in eFormat. Returns the exit
// code; the reason for a failure is on stderr.
int SaveCliOutput(const CRaster& raster, int nRows, const std::string& strOutput, EImageFormat eFormat,
                  const CEncodeOptions& encode = {});

// The format an output is written in: strFormatOption when given, else the extension, BMP for "-".
// nullopt with the reason in strError when the option or the extension names no format it writes.
std::optional<EImageFormat> ResolveOutputFormat(const std::string& strOutput, const std::string& strFormatOption,
                                                std::string& strError);
