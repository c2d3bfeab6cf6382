/*
 * Keeps the open image in step with its palette, path, format name and undo history. Opening
 * releases the old image, reads the new block and rebuilds the palette; replacing, undoing and
 * redoing exchange the handle through m_history and rebuild the palette as well. A failed read
 * leaves the document open with a null m_hImage, so that is an ordinary state here.
 */
#include "dib/CorvalaDoc.h"

#include "dib/Dib.h"
#include "dib/Myfile.h"
#include "platform/EscapedText.h"
#include "platform/MessageBox.h"
#include "res/Resource.h"
#include "res/StringTable.h"

#include <new>
#include <utility>

CCorvalaDoc::~CCorvalaDoc() { ReleaseImage(); }

bool CCorvalaDoc::OnNewDocument()
{
    ReleaseImage();
    m_strPathName.clear();
    return true;
}

bool CCorvalaDoc::OpenFile(CFile& file, const std::string& strPath) { return file.Open(strPath, CFile::modeRead); }

bool CCorvalaDoc::OnOpenDocument(const std::string& strPath)
{
    // The framework's own opening: a file that cannot be opened at all leaves the document as it was.
    {
        CFile probe;
        if (!OpenFile(probe, strPath)) {
            const std::string& strWhy = probe.OpenFailure();
            ShowDocumentMessage("Cannot open the file " + EscapeControlCharacters(strPath) + "." +
                                (strWhy.empty() ? "" : "\n" + strWhy));
            return false;
        }
    }
    ReleaseImage();
    m_strPathName = strPath;
    CFile file;
    // The old image is already gone by now, so a failure still returns true: the document stays
    // open, empty, under the new path.
    if (!OpenFile(file, strPath)) {
        ShowDocumentMessage("Problem opening file.");
        return true;
    }
    std::string strError = "Error reading DIB section.";
    // Stands unless the reader puts another format's name in its place.
    m_strFormat = kBmpFormatName;
    m_hImage = ReadBmpFile(file, &strError, &m_strFormat);
    // Comes before the test of m_hImage because it can itself drop the image.
    RebuildPalette();
    if (!m_hImage)
        ShowDocumentMessage(strError);
    return true;
}

void CCorvalaDoc::SwapContents(CCorvalaDoc& other) noexcept
{
    std::swap(m_pPalette, other.m_pPalette);
    std::swap(m_hImage, other.m_hImage);
    std::swap(m_strPathName, other.m_strPathName);
    std::swap(m_strFormat, other.m_strFormat);
    // The history belongs to the image: a newly opened one starts without.
    m_history.Swap(other.m_history);
    // A level number has meaning only within its own history, so the two move together.
    std::swap(m_nSavedLevel, other.m_nSavedLevel);
}

void CCorvalaDoc::MarkSavedAs(const std::string& strPath)
{
    m_strPathName = strPath;
    // Undo from here makes IsModified true, and Redo back to this level makes it false again.
    m_nSavedLevel = m_history.Level();
}

void CCorvalaDoc::OnOpenBytes(const std::uint8_t* pBytes, std::size_t nCount, const std::string& strName)
{
    ReleaseImage();
    m_strPathName = strName;
    m_strFormat = kBmpFormatName;
    std::string strError = "Error reading DIB section.";
    m_hImage = ReadBmpBytes(pBytes, nCount, &strError, &m_strFormat);
    RebuildPalette();
    if (!m_hImage)
        ShowDocumentMessage(strError);
}

void CCorvalaDoc::RebuildPalette()
{
    m_pPalette.reset();
    if (!m_hImage)
        return;
    auto palette = std::unique_ptr<CPalette>(new (std::nothrow) CPalette);
    // Without memory for a palette the image is given up too, so callers must look at m_hImage
    // again afterwards.
    if (!palette) {
        GlobalFree(m_hImage);
        m_hImage = nullptr;
        return;
    }
    // When this returns false the image stays and m_pPalette remains null.
    if (DibCreatePalette(m_hImage, *palette))
        m_pPalette = std::move(palette);
}

// Saved at level 3 and undone to level 1, the saved level becomes -1; otherwise two more
// replacements would reach level 3 again and IsModified would take a different image for the saved
// one.
void CCorvalaDoc::ReplaceImage(HDIB hImage)
{
    // A saved image among the Redo levels goes with them: no level is the saved one any more.
    if (m_nSavedLevel > m_history.Level())
        m_nSavedLevel = -1;
    m_history.Push(m_hImage);
    m_hImage = hImage;
    RebuildPalette();
}

void CCorvalaDoc::AttachImage(HDIB hImage)
{
    ReleaseImage();
    m_strPathName.clear();
    m_hImage = hImage;
    RebuildPalette();
}

bool CCorvalaDoc::Undo()
{
    HDIB hPrevious = m_history.Undo(m_hImage);
    // Nothing has changed at this point, so the image and its palette still match.
    if (!hPrevious)
        return false;
    m_hImage = hPrevious;
    RebuildPalette();
    return true;
}

bool CCorvalaDoc::Redo()
{
    HDIB hNext = m_history.Redo(m_hImage);
    if (!hNext)
        return false;
    m_hImage = hNext;
    RebuildPalette();
    return true;
}

// Leaves m_strPathName alone: callers that go on using the document set or clear it themselves.
void CCorvalaDoc::ReleaseImage()
{
    m_history.Clear();
    m_nSavedLevel = 0;
    m_pPalette.reset();
    GlobalFree(m_hImage);
    m_hImage = nullptr;
    m_strFormat.clear();
}

void CCorvalaDoc::ShowDocumentMessage(const std::string& strText)
{
    ShowMessageBox(strText, LoadString(AFX_IDS_APP_TITLE), MB_OK | MB_ICONEXCLAMATION);
}
