/*
 * Builds the mask dialog in code and moves coefficients between its nine edit boxes and m_fMask.
 * The constructor creates and places the controls, and the first showing fills them through
 * OnInitDialog. Choosing an operator updates both the boxes and m_fMask, while typed values reach
 * m_fMask when DoDataExchange(true) runs. Box i, entry i of m_fMask and entry i of an operator's
 * mask correspond throughout.
 */
#include "edge/filterdlg.h"

#include "edge/MaskOperators.h"
#include "platform/qt/DataExchange.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <utility>

namespace {
// The template's dialog units in pixels. The platform's dialog manager takes a quarter of the average
// letter width and an eighth of the line height; the unit is widened where this font's digits or
// texts would not fit the boxes the template gives them, so the grid keeps its proportions.
class CDialogUnits {
public:
    CDialogUnits(const QWidget* pDialog, std::initializer_list<std::pair<int, int>> widthsInUnits)
    {
        const QFontMetrics fm(pDialog->font());
        const int nLetters = fm.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        // The string holds 52 letters, so dividing by 26 gives twice the average width, and (n +
        // 1) / 2 rounds it: 364 pixels give 14, then 7, and a unit of 1.75.
        m_fX = ((nLetters / 26 + 1) / 2) / 4.0;
        // The widest demand wins: a text of 60 pixels in a box of 30 units raises the unit to at
        // least 2.
        for (const auto& [nPixels, nUnits] : widthsInUnits)
            m_fX = std::max(m_fX, double(nPixels) / nUnits);
        m_fY = fm.height() / 8.0;
    }
    int X(int nUnits) const { return int(nUnits * m_fX + 0.5); }
    int Y(int nUnits) const { return int(nUnits * m_fY + 0.5); }
    QRect Rect(int x, int y, int cx, int cy) const { return QRect(X(x), Y(y), X(cx), Y(cy)); }

private:
    double m_fX = 1.5;
    double m_fY = 1.625;
};

// Edit boxes in template order: row by row, columns at x 8, 47, 84.
struct CEditPlace {
    int x, y, cy;
};
constexpr CEditPlace kEditPlaces[9] = {
    {8, 6, 12},   {47, 6, 13}, {84, 6, 12},  {8, 26, 12},  {47, 26, 12},
    {84, 26, 12}, {8, 47, 12}, {47, 47, 12}, {84, 47, 12},
};
constexpr int kEditWidth = 30;
} // namespace

CFilterDlg::CFilterDlg(QWidget* pParent) : QDialog(pParent)
{
    setWindowTitle("Mask Settings");
    for (int i = 0; i < 9; ++i) {
        // The dialog is the parent of its controls and deletes them, so the destructor has nothing
        // to release.
        m_pEdit[i] = new QLineEdit(this);
        m_pEdit[i]->setObjectName(QString("edit%1").arg(1000 + i));
    }
    m_cbOperator = new QComboBox(this);
    m_cbOperator->setObjectName("combo1009");
    m_cbOperator->setEditable(true);
    // Text typed into the editable list must not become an item, because OnSelectOperator uses the
    // item index to look up kMaskOperators.
    m_cbOperator->setInsertPolicy(QComboBox::NoInsert);
    for (const CMaskOperator& op : kMaskOperators)
        m_cbOperator->addItem(op.pszName);
    m_cbOperator->setMaxVisibleItems(int(kMaskOperators.size()));
    auto* pText = new QLabel("Select Operators\nfor edge detection", this);
    auto* pOk = new QPushButton("OK", this);
    pOk->setObjectName("ok");
    pOk->setDefault(true);
    auto* pCancel = new QPushButton("Cancel", this);
    pCancel->setObjectName("cancel");

    const QFontMetrics fm(font());
    const int nEditText = fm.horizontalAdvance("-3.33333") + 14; // frame and text margins
    const CDialogUnits du(
        this, {{nEditText, kEditWidth}, {m_cbOperator->sizeHint().width(), 94}, {pText->sizeHint().width(), 60}});
    setFixedSize(du.X(191), du.Y(92));
    for (int i = 0; i < 9; ++i)
        m_pEdit[i]->setGeometry(du.Rect(kEditPlaces[i].x, kEditPlaces[i].y, kEditWidth, kEditPlaces[i].cy));
    m_cbOperator->setGeometry(du.X(9), du.Y(66), du.X(94), m_cbOperator->sizeHint().height());
    pText->setGeometry(du.Rect(105, 65, 60, 16));
    pOk->setGeometry(du.Rect(128, 11, 50, 14));
    pCancel->setGeometry(du.Rect(128, 28, 50, 14));

    connect(pOk, &QPushButton::clicked, this, &CFilterDlg::OnOK);
    connect(pCancel, &QPushButton::clicked, this, &QDialog::reject);
    // This signal follows a user's choice, not setCurrentIndex, which is why OnInitDialog calls
    // OnSelectOperator itself.
    connect(m_cbOperator, &QComboBox::activated, this, &CFilterDlg::OnSelectOperator);
}

CFilterDlg::~CFilterDlg() = default;

// The flag limits the set-up to the first showing, so a dialog that is hidden and shown again
// keeps its coefficients.
void CFilterDlg::setVisible(bool bVisible)
{
    if (bVisible && !m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
    }
    QDialog::setVisible(bVisible);
}

void CFilterDlg::accept() { OnOK(); }

// Selecting item 1 replaces whatever the caller had put into m_fMask before the first showing.
void CFilterDlg::OnInitDialog()
{
    DoDataExchange(false);
    m_cbOperator->setCurrentIndex(1);
    OnSelectOperator();
    m_pEdit[0]->setFocus();
}

// False copies m_fMask to the boxes, true reads the boxes back. Reading stops at the first refused
// box, after the boxes before it have been transferred.
bool CFilterDlg::DoDataExchange(bool bSaveAndValidate)
{
    for (int i = 0; i < 9; ++i) {
        if (!bSaveAndValidate)
            DDX_SetFloat(m_pEdit[i], m_fMask[i]);
        else if (!DDX_GetFloat(m_pEdit[i], m_fMask[i]))
            return false;
    }
    return true;
}

// Item 0 goes the other way round from the rest: its integers are written to the boxes and then
// read into m_fMask. The other items copy their mask to m_fMask and then show it. An index of -1,
// meaning no selection, changes nothing.
void CFilterDlg::OnSelectOperator()
{
    const int nIndex = m_cbOperator->currentIndex();
    if (nIndex == 0) {
        for (QLineEdit* pEdit : m_pEdit)
            DDX_SetInt(pEdit, 1);
        DDX_SetInt(m_pEdit[4], -8);
        DoDataExchange(true);
    } else if (nIndex > 0 && nIndex < int(kMaskOperators.size())) {
        std::copy(std::begin(kMaskOperators[nIndex].fMask), std::end(kMaskOperators[nIndex].fMask), m_fMask);
        DoDataExchange(false);
    }
}

// The base class is named explicitly because the overridden accept() calls OnOK and would recurse
// without end.
void CFilterDlg::OnOK()
{
    // One transfer: a refused box is reported once and the dialog stays open.
    if (DoDataExchange(true))
        QDialog::accept();
}
