#include "segmentation/RegionDlg.h"

// Placeholder until the seed dialog lands.
CRegionDlg::CRegionDlg(QWidget* pParent) : QDialog(pParent) { setWindowTitle("Seed Pixels"); }
CRegionDlg::~CRegionDlg() = default;
bool AskSeedPixel(CCommandParams&, int, int) { return false; }
