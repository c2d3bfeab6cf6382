/*
 * Asks the user for a seed pixel and keeps the pixel last clicked on the view, so that a button
 * can fill it in. AskSeedPixel runs a new dialog each time round its loop: the constructor lays
 * out the widgets and shows the starting values, OK moves the edits into the members, and
 * CheckSeed then judges them against the image size. The dialog itself checks only that the texts
 * are integers.
 */
#include "segmentation/RegionDlg.h"

#include "platform/MessageBox.h"
#include "platform/qt/DataExchange.h"
#include "platform/qt/ModalRun.h"
#include "segmentation/RegionGrow.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// Dialog units to pixels from the dialog font's average character size, as dialog templates do.
class CDialogUnits {
public:
    explicit CDialogUnits(const QFont& font)
    {
        const QFontMetrics metrics(font);
        // The average width of the 52 letters, rounded to the nearest pixel: a total of 338 is 6.5
        // each, computed as 338 / 26 = 13 and (13 + 1) / 2 = 7.
        m_nBaseX = (metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 26 + 1) / 2;
        m_nBaseY = metrics.height();
    }
    QRect Rect(int x, int y, int cx, int cy) const
    {
        // Multiplying before dividing keeps the fraction of a unit: with a base of 6, x = 75 gives
        // 450 / 4 = 112, where 75 / 4 * 6 would give 108.
        return {x * m_nBaseX / 4, y * m_nBaseY / 8, cx * m_nBaseX / 4, cy * m_nBaseY / 8};
    }

private:
    int m_nBaseX = 6;
    int m_nBaseY = 13;
};

// Outlives each dialog, so a click made before the dialog opens is still there to be offered.
std::optional<QPoint> g_lastClicked;

template <class T>
T* Place(T* pWidget, const CDialogUnits& units, int x, int y, int cx, int cy)
{
    pWidget->setGeometry(units.Rect(x, y, cx, cy));
    return pWidget;
}
} // namespace

CRegionDlg::CRegionDlg(QWidget* pParent)
    : QDialog(pParent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle("Seed Pixels");
    QFont font("MS Sans Serif");
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    setFont(font);
    const CDialogUnits units(font);
    setFixedSize(units.Rect(0, 0, 171, 90).size());

    Place(new QLabel("     Enter the seed Pixel for Region Growing.", this), units, 10, 5, 154, 13);
    Place(new QLabel("Xseed", this), units, 21, 24, 21, 8);
    m_pEditXseed = Place(new QLineEdit(this), units, 75, 23, 36, 14);
    Place(new QLabel("Yseed", this), units, 21, 40, 21, 8);
    m_pEditYseed = Place(new QLineEdit(this), units, 75, 39, 36, 14);
    m_pEditXseed->setObjectName("editXseed");
    m_pEditYseed->setObjectName("editYseed");
    m_pLastClicked = Place(new QPushButton("&Last Click", this), units, 117, 31, 48, 14);
    m_pLastClicked->setObjectName("lastClicked");
    // Keeps this button from becoming the default when it has the focus, so that Enter still means
    // OK.
    m_pLastClicked->setAutoDefault(false);
    m_pLastClicked->setEnabled(g_lastClicked.has_value());
    m_pLastClicked->setToolTip(g_lastClicked ? QString("Fills in X=%1, Y=%2, the pixel last clicked on the view")
                                                   .arg(g_lastClicked->x())
                                                   .arg(g_lastClicked->y())
                                             : QString("Click a pixel of the image first"));
    connect(m_pLastClicked, &QPushButton::clicked, this, [this] { OnLastClicked(); });
    QPushButton* pOk = Place(new QPushButton("OK", this), units, 24, 63, 50, 14);
    QPushButton* pCancel = Place(new QPushButton("Cancel", this), units, 95, 63, 50, 14);
    pOk->setDefault(true);
    connect(pOk, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(pCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Comes last because it writes into the edits, which must exist by then.
    OnInitDialog();
}

CRegionDlg::~CRegionDlg() = default;

bool CRegionDlg::DoDataExchange(bool bSaveAndValidate)
{
    if (!bSaveAndValidate) {
        DDX_SetInt(m_pEditXseed, m_nXseed);
        DDX_SetInt(m_pEditYseed, m_nYseed);
        return true;
    }
    // Y is not read when X fails, so after a false return the members may be a mix of old and new;
    // OnOK then keeps the dialog open and a later OK reads both again.
    return DDX_GetInt(m_pEditXseed, m_nXseed) && DDX_GetInt(m_pEditYseed, m_nYseed);
}

void CRegionDlg::OnInitDialog()
{
    DoDataExchange(false);
    // Only after the exchange: the edits keep showing the starting values while the members hold 0
    // until OK reads the edits back.
    m_nXseed = 0;
    m_nYseed = 0;
}

void CRegionDlg::OnLastClicked()
{
    if (!g_lastClicked)
        return;
    // Only the edits change; the members follow when OK is pressed.
    DDX_SetInt(m_pEditXseed, g_lastClicked->x());
    DDX_SetInt(m_pEditYseed, g_lastClicked->y());
}

void RememberClickedPixel(std::optional<QPoint> pixel) { g_lastClicked = pixel; }

std::optional<QPoint> RememberedClickedPixel() { return g_lastClicked; }

void CRegionDlg::OnOK()
{
    if (DoDataExchange(true))
        QDialog::accept();
}

bool AskSeedPixel(CCommandParams& params, int nWidth, int nHeight)
{
    // No seed could pass: say so once instead of asking for one.
    if (const auto refusal = RegionGrowSizeRefusal(nWidth, nHeight)) {
        ShowMessageBox(*refusal, "Error in Region Growing.", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    for (;;) {
        CRegionDlg dlg(QApplication::activeWindow());
        // Cancel ends the command: otherwise it would give (0, 0), which is always refused, and an
        // image 1 pixel wide or high could never be left.
        if (RunModal(dlg) != QDialog::Accepted)
            return false;
        // The members are compared with the image only here, after the dialog has closed. For a
        // 100 x 80 image, (99, 79) passes and (100, 5) brings the message and a new dialog that
        // starts from 1 and 1 again. params is written only for a seed that passes.
        const auto rejection = CheckSeed(dlg.m_nXseed, dlg.m_nYseed, nWidth, nHeight);
        if (!rejection) {
            params.nSeedX = dlg.m_nXseed;
            params.nSeedY = dlg.m_nYseed;
            return true;
        }
        ShowMessageBox(rejection->strText, rejection->strCaption, rejection->nType);
    }
}
