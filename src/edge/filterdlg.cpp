#include "edge/filterdlg.h"

// Placeholder until the mask dialog lands.
CFilterDlg::CFilterDlg(QWidget* pParent) : QDialog(pParent) { setWindowTitle("Mask Settings"); }
CFilterDlg::~CFilterDlg() = default;
