#include "cli/CliImageFiles.h"
#include "platform/MessageBox.h"

#include "cli/CancelSignal.h"

#include "cli/CliCommands.h"
#include "dib/Myfile.h"
#include "io/ImageDecode.h"
#include "io/ImageEncode.h"
#include "platform/File.h"

#include <cerrno>
#include <cstdio>
#include <new>
#include <unistd.h>
#include <vector>

bool ReadStandardInput(std::vector<std::uint8_t>& bytes, std::string& strError)
{
    std::uint8_t chunk[1 << 16];
    bool bChecked = false;
    for (;;) {
        // The first bytes tell whether it is an image at all, before the rest is waited for or held.
        if (!bChecked && bytes.size() >= 16) {
            bChecked = true;
            if (!SniffReadFormat(bytes.data(), bytes.size())) {
                strError = std::string("The standard input is not an image format this program reads (") +
                           ReadableFormatsText() + ").";
                return false;
            }
        }
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n == 0) {
            if (!bChecked && !bytes.empty() && !SniffReadFormat(bytes.data(), bytes.size())) {
                strError = std::string("The standard input is not an image format this program reads (") +
                           ReadableFormatsText() + ").";
                return false;
            }
            return true;
        }
        if (n < 0) {
            if (errno == EINTR)
                continue;
            strError = "Cannot read the standard input.";
            return false;
        }
        if (bytes.size() + std::size_t(n) > MaxBmpFileBytes() ||
            !FitsMemoryBudget(bytes.size() + std::size_t(n), 2)) {
            strError = "The standard input is too large to be an image this program opens.";
            return false;
        }
        try {
            bytes.insert(bytes.end(), chunk, chunk + n);
        } catch (const std::bad_alloc&) {
            strError = "Not enough memory to read the standard input.";
            return false;
        }
    }
}

namespace {
bool OpenIntoDocument(CCorvalaDoc& doc, const std::string& strInput)
{
    if (strInput != kStandardStream)
        return doc.OnOpenDocument(strInput) && doc.GetImageHandle() != nullptr;
    std::vector<std::uint8_t> bytes;
    std::string strError;
    if (!ReadStandardInput(bytes, strError)) {
        ShowMessageBox(strError, "", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    doc.OnOpenBytes(bytes.data(), bytes.size(), strInput);
    return doc.GetImageHandle() != nullptr;
}
} // namespace

bool IsSizeOrMemoryRefusal(const std::string& strMessage)
{
    return strMessage.find("too large to open") != std::string::npos ||
           strMessage.find("too large to be an image") != std::string::npos ||
           strMessage.find("Not enough memory") != std::string::npos;
}

bool OpenCliInput(CCorvalaDoc& doc, const std::string& strInput, int* pnFailureExit)
{
    std::string strShown;
    bool bOpen = false;
    {
        // The messages are read for the exit code, then shown as they would have been.
        const CMessageCapture capture;
        bOpen = OpenIntoDocument(doc, strInput);
        strShown = capture.Text();
    }
    if (!strShown.empty())
        ShowMessageBox(strShown, "", MB_OK | MB_ICONEXCLAMATION);
    if (!bOpen && pnFailureExit)
        *pnFailureExit = IsSizeOrMemoryRefusal(strShown) ? kExitRefused : kExitBadInput;
    return bOpen;
}

int SaveCliOutput(const CRaster& raster, int nRows, const std::string& strOutput, EImageFormat eFormat)
{
    std::string strError;
    bool bSaved = false;
    if (strOutput == kStandardStream) {
        CFile file;
        const int descriptor = ::dup(STDOUT_FILENO);
        bSaved = descriptor >= 0 && file.AttachForWriting(descriptor) &&
                 WriteRasterImage(raster, file, eFormat, strError, nRows) && file.Close();
        if (!bSaved && strError.empty())
            strError = "Cannot write the picture to the standard output.";
    } else {
        bSaved = SaveRasterImage(raster, strOutput, eFormat, strError, nRows);
    }
    if (!bSaved && IsCancelSignalled()) {
        std::fprintf(stderr, "Cancelled.\n");
        return kExitCancelled;
    }
    if (!bSaved) {
        std::fprintf(stderr, "%s\n", strError.c_str());
        return kExitRefused;
    }
    return kExitOk;
}

std::optional<EImageFormat> ResolveOutputFormat(const std::string& strOutput, const std::string& strFormatOption,
                                                std::string& strError)
{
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
