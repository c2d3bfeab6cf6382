#pragma once
// The single document: the open image as a packed DIB block, and the palette built from its colour
// table. Commands only read it; Use Result as Image replaces it, with Undo and Redo through its history.
#include "dib/ImageHistory.h"
#include "platform/File.h"
#include "platform/MemoryBlock.h"
#include "platform/Palette.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class CCorvalaDoc {
public:
    CCorvalaDoc() = default;
    virtual ~CCorvalaDoc();
    CCorvalaDoc(const CCorvalaDoc&) = delete;
    CCorvalaDoc& operator=(const CCorvalaDoc&) = delete;

    // Clears the image and palette.
    bool OnNewDocument();
    // Reads the file; tells the user "Problem opening file." or "Error reading DIB section." (or why
    // the image is refused) and leaves the document open without an image. False when the file
    // cannot be opened at all ("Cannot open the file X." and the system's reason), which includes
    // anything but a regular file: a FIFO or device is refused at once, never waited on.
    bool OnOpenDocument(const std::string& strPath);
    // Reads an image already in memory (standard input), named strName, with OnOpenDocument's messages.
    void OnOpenBytes(const std::uint8_t* pBytes, std::size_t nCount, const std::string& strName);
    void RebuildPalette();
    // Takes over a DIB made in memory (a picture handed over by a script) as the image, without a path.
    void AttachImage(HDIB hImage);
    // Exchanges image, palette and path with `other`: a file is read into a fresh document first, so
    // that one that fails leaves the open one as it was.
    void SwapContents(CCorvalaDoc& other) noexcept;

    // Makes hImage (a packed DIB the document takes over) its image; the previous one becomes the
    // newest Undo level.
    void ReplaceImage(HDIB hImage);
    bool CanUndo() const { return m_history.CanUndo(); }
    bool CanRedo() const { return m_history.CanRedo(); }
    // Bring back the image before (after) the current one; false when there is none.
    bool Undo();
    bool Redo();
    // The image differs from the one opened or last saved.
    bool IsModified() const { return m_history.Level() != m_nSavedLevel; }
    // Steps of Use Result as Image since the image was opened, less those undone.
    int HistoryLevel() const { return m_history.Level(); }
    // The current image was written to strPath (Save Image As): the document is named by it and no
    // longer modified; Undo still brings back the images before.
    void MarkSavedAs(const std::string& strPath);

    HDIB GetImageHandle() const { return m_hImage; }
    CPalette* GetImagePalette() const { return m_pPalette.get(); }
    const std::string& GetPathName() const { return m_strPathName; }
    // The open image's file format: "BMP", or the name the decoder of other formats gave ("PNG", ...).
    const std::string& GetFormatName() const { return m_strFormat; }

protected:
    // Opens the file for reading; tests override it to reach the failures of the second opening.
    virtual bool OpenFile(CFile& file, const std::string& strPath);

private:
    void ReleaseImage();
    void ShowDocumentMessage(const std::string& strText);

    std::unique_ptr<CPalette> m_pPalette;
    HDIB m_hImage = nullptr;
    std::string m_strPathName;
    std::string m_strFormat;
    CImageHistory m_history;
    int m_nSavedLevel = 0;
};

inline constexpr const char* kBmpFormatName = "BMP";
