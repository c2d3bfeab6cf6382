#include "dib/CorvalaDoc.h"

// Placeholder until the document lands.
CCorvalaDoc::~CCorvalaDoc() { ReleaseImage(); }
bool CCorvalaDoc::OnNewDocument() { ReleaseImage(); return true; }
bool CCorvalaDoc::OnOpenDocument(const std::string& p) { m_strPathName = p; return false; }
void CCorvalaDoc::RebuildPalette() {}
void CCorvalaDoc::ReleaseImage() { GlobalFree(m_hImage); m_hImage = nullptr; m_pPalette.reset(); }
