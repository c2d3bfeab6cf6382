/*
 * Moves image bytes between the command line's paths and the document or raster.
 * InputStreamDescriptor decides whether an input is read as a stream; if so, ReadInputStream
 * collects its bytes and OpenCliInput hands them to the document, otherwise the document opens the
 * path itself. On the way out, ResolveOutputFormat picks the format, and SaveCliOutput writes the
 * rows and turns the result into an exit code.
 */
#include "cli/CliImageFiles.h"

#include "cli/CancelSignal.h"

#include "cli/CliCommands.h"
#include "cli/CliMessage.h"
#include "dib/Myfile.h"
#include "io/ImageDecode.h"
#include "io/ImageEncode.h"
#include "platform/File.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <new>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

bool ReadStandardInput(std::vector<std::uint8_t>& bytes, std::string& strError)
{
    return ReadInputStream(STDIN_FILENO, kStandardStream, bytes, strError);
}

int InputStreamDescriptor(const std::string& strInput)
{
    if (strInput == kStandardStream)
        return STDIN_FILENO;
    // Stays empty unless a prefix matches, so an ordinary path falls to -1 below. "/dev/fd/63"
    // leaves "63".
    std::string_view number;
    for (const std::string_view prefix : {"/dev/fd/", "/proc/self/fd/"})
        if (std::string_view(strInput).substr(0, prefix.size()) == prefix)
            number = std::string_view(strInput).substr(prefix.size());
    // Nine digits at most keep the number within int, since 999999999 is below 2147483647, so
    // std::stoi cannot throw for range. The digit test rules out signs, blanks and a further path
    // component.
    if (number.empty() || number.size() > 9 ||
        !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    const int nDescriptor = std::stoi(std::string(number));
    // fstat fails for a descriptor that is not open. One that is open on a regular file also gives
    // -1, and the path is then opened like any other file.
    struct stat st {};
    if (::fstat(nDescriptor, &st) != 0 || !(S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)))
        return -1;
    return nDescriptor;
}

// Appends to bytes until the stream ends. The format check runs once, at the top of the loop, as
// soon as 16 bytes are held, so a long stream of another kind is refused without being read to its
// end.
bool ReadInputStream(int nDescriptor, const std::string& strInput, std::vector<std::uint8_t>& bytes,
                     std::string& strError)
{
    const std::string strWhat = strInput == kStandardStream ? "The standard input" : "The pipe " + strInput;
    std::uint8_t chunk[1 << 16];
    bool bChecked = false;
    for (;;) {
        // The first bytes tell whether it is an image at all, before the rest is waited for or held.
        if (!bChecked && bytes.size() >= 16) {
            bChecked = true;
            if (!SniffReadFormat(bytes.data(), bytes.size())) {
                strError = strWhat + " is not an image format this program reads (" + ReadableFormatsText() + ").";
                return false;
            }
        }
        const ssize_t n = ::read(nDescriptor, chunk, sizeof chunk);
        if (n == 0) {
            // A stream shorter than 16 bytes never reached the check above, so it is checked here.
            // An empty stream is no error at this point: the result is true with no bytes.
            if (!bChecked && !bytes.empty() && !SniffReadFormat(bytes.data(), bytes.size())) {
                strError = strWhat + " is not an image format this program reads (" + ReadableFormatsText() + ").";
                return false;
            }
            return true;
        }
        if (n < 0) {
            // A signal interrupted the read before any data came; nothing is lost by reading
            // again.
            if (errno == EINTR)
                continue;
            strError = "Cannot read " + (strInput == kStandardStream ? std::string("the standard input") : strInput) + ".";
            return false;
        }
        // Tested before the insert, so bytes never grows past the limit, not even by one chunk.
        if (bytes.size() + std::size_t(n) > MaxBmpFileBytes() ||
            !FitsMemoryBudget(bytes.size() + std::size_t(n), 2)) {
            strError = strWhat + " is too large to be an image this program opens.";
            return false;
        }
        try {
            bytes.insert(bytes.end(), chunk, chunk + n);
        } catch (const std::bad_alloc&) {
            strError = "Not enough memory to read " + (strInput == kStandardStream ? std::string("the standard input") : strInput) + ".";
            return false;
        }
    }
}

bool OpenCliInput(CCorvalaDoc& doc, const std::string& strInput)
{
    const int nDescriptor = InputStreamDescriptor(strInput);
    if (nDescriptor < 0)
        return doc.OnOpenDocument(strInput) && doc.GetImageHandle() != nullptr;
    // The handle alone decides on this route: a document without an image after OnOpenBytes counts
    // as a failure.
    std::vector<std::uint8_t> bytes;
    std::string strError;
    if (!ReadInputStream(nDescriptor, strInput, bytes, strError)) {
        PrintCliMessage(strError);
        return false;
    }
    doc.OnOpenBytes(bytes.data(), bytes.size(), strInput);
    return doc.GetImageHandle() != nullptr;
}

int SaveCliOutput(const CRaster& raster, int nRows, const std::string& strOutput, EImageFormat eFormat,
                  const CEncodeOptions& encode)
{
    std::string strError;
    bool bSaved = false;
    if (strOutput == kStandardStream) {
        CFile file;
        // The file object gets a duplicate, so closing it leaves the process's own standard output
        // open.
        const int descriptor = ::dup(STDOUT_FILENO);
        // Close is part of the condition because a write error may show only there. Each step runs
        // only if the one before it succeeded.
        bSaved = descriptor >= 0 && file.AttachForWriting(descriptor) &&
                 WriteRasterImage(raster, file, eFormat, strError, nRows, encode) && file.Close();
        if (!bSaved && strError.empty())
            strError = "Cannot write the picture to the standard output.";
    } else {
        bSaved = SaveRasterImage(raster, strOutput, eFormat, strError, nRows, encode);
    }
    // Asked only after a failed save: a picture that was written completely counts as a success
    // even if the signal came meanwhile.
    if (!bSaved && IsCancelSignalled()) {
        PrintCliMessage("Cancelled.");
        return kExitCancelled;
    }
    if (!bSaved) {
        PrintCliMessage(strError);
        return kExitRefused;
    }
    return kExitOk;
}

std::optional<EImageFormat> ResolveOutputFormat(const std::string& strOutput, const std::string& strFormatOption,
                                                std::string& strError)
{
    // The option wins over the extension, and an unknown name is an error rather than a reason to
    // try the extension: "x.png" with a valid option for BMP is written as BMP.
    if (!strFormatOption.empty()) {
        if (const auto eFormat = ImageFormatFromName(strFormatOption))
            return eFormat;
        strError = "unknown format '" + strFormatOption + "' (" + SaveFormatNames() + ")";
        return std::nullopt;
    }
    if (strOutput == kStandardStream)
        return EImageFormat::Bmp;
    if (const auto eFormat = ImageFormatFromPath(strOutput))
        return eFormat;
    strError = UnknownSaveFormatMessage(strOutput);
    return std::nullopt;
}
