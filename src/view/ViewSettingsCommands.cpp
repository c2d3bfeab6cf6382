// The edge-detection and resolution settings of the view: their commands, update rules, the mask
// dialog and the drop-down menus of the toolbar.
#include "edge/filterdlg.h"
#include "platform/qt/ModalRun.h"
#include "platform/qt/PopupMenuRun.h"
#include "res/Menus.h"
#include "view/CorvalaView.h"

#include <QMenu>

#include <algorithm>
#include <iterator>

namespace {
// Fills the view's command, check-mark and menu tables for its settings, and holds the handlers
// they call. A command reaches its handler through a lambda in m_commandMap; most of these compare
// the settings before and after and call KeepSettings only on a difference. The two drop-down
// commands change nothing themselves: ShowDropDownMenu hands the chosen item to OnCommand as a
// command of its own. The state shared by all of this is m_settings, whose formula number doubles
// as the item's position in the formula menu.
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

struct CResolutionChoice {
    int nId;
    int nTileSize;
};
// The tile sizes 15, 4 and 1 are also written out in OnPrototypingResolution and in
// RestoreKeptSettings, so a new choice has to be added there too, or it gets no default mark and
// is not restored.
constexpr CResolutionChoice kResolutions[] = {
    {ID_RESOLUTION_LOW, 15}, {ID_RESOLUTION_MEDIUM, 4}, {ID_RESOLUTION_HIGH, 1}};

// Null for an unknown menu id, which ShowDropDownMenu takes as nothing to show.
const CMenuItem* MenuResource(int nMenuId)
{
    switch (nMenuId) {
    case IDR_FORMULA_MENU: return &FormulaMenu();
    case IDR_RESOLUTION_MENU: return &ResolutionMenu();
    default: return nullptr;
    }
}
} // namespace

void CCorvalaView::BuildSettingsCommands()
{
    // The kept settings are written after each change of them.
    auto kept = [this](void (CCorvalaView::*pfnHandler)()) {
        return [this, pfnHandler] {
            // A full copy, so that choosing Colour while colour is already on compares equal and
            // writes no file.
            const CViewSettings before = m_settings;
            (this->*pfnHandler)();
            if (!(m_settings == before))
                KeepSettings();
        };
    };
    m_commandMap[ID_OUTPUT_TYPE] = kept(&CCorvalaView::OnOutputType);
    m_commandMap[ID_MONOCHROME] = kept(&CCorvalaView::OnMonochrome);
    m_commandMap[ID_COLOUR] = kept(&CCorvalaView::OnColour);
    m_commandMap[ID_FORMULA_TYPE] = [this] { OnFormulaType(); };
    m_commandMap[ID_DIFFERENCE_AND] = kept(&CCorvalaView::OnDifferenceAnd);
    m_commandMap[ID_DIFFERENCE_OR] = kept(&CCorvalaView::OnDifferenceOr);
    m_commandMap[ID_SUMMATION] = kept(&CCorvalaView::OnSummation);
    // Not wrapped in kept: KeepSettings does not write the inverse flag or its two colours.
    m_commandMap[ID_INVERSE] = [this] { OnInverse(); };
    m_commandMap[ID_MASK] = kept(&CCorvalaView::OnMask);
    m_commandMap[ID_PROTOTYPING_RESOLUTION] = [this] { OnPrototypingResolution(); };

    m_checkRules[ID_OUTPUT_TYPE] = [this] { return m_settings.m_bColourOutput; };
    m_checkRules[ID_INVERSE] = [this] { return m_settings.m_bInverse; };
    m_checkRules[ID_MONOCHROME] = [this] { return !m_settings.m_bColourOutput; };
    m_checkRules[ID_COLOUR] = [this] { return m_settings.m_bColourOutput; };
    m_checkRules[ID_DIFFERENCE_AND] = [this] { return m_settings.m_nFormula == 0; };
    m_checkRules[ID_DIFFERENCE_OR] = [this] { return m_settings.m_nFormula == 1; };
    m_checkRules[ID_SUMMATION] = [this] { return m_settings.m_nFormula == 2; };
    for (const CResolutionChoice& choice : kResolutions) {
        // OnResolution takes an id, so it does not fit the handler type of kept and makes its own
        // comparison. The id is captured by value because the loop variable is gone when the
        // command runs.
        m_commandMap[choice.nId] = [this, nId = choice.nId] {
            const int nBefore = m_settings.m_nResolution;
            OnResolution(nId);
            if (m_settings.m_nResolution != nBefore)
                KeepSettings();
        };
        m_checkRules[choice.nId] = [this, nTile = choice.nTileSize] { return m_settings.m_nResolution == nTile; };
    }
}

void CCorvalaView::OnOutputType() { m_settings.m_bColourOutput = !m_settings.m_bColourOutput; }
void CCorvalaView::OnMonochrome() { m_settings.m_bColourOutput = false; }
void CCorvalaView::OnColour() { m_settings.m_bColourOutput = true; }
void CCorvalaView::OnDifferenceAnd() { m_settings.m_nFormula = 0; }
void CCorvalaView::OnDifferenceOr() { m_settings.m_nFormula = 1; }
void CCorvalaView::OnSummation() { m_settings.m_nFormula = 2; }

void CCorvalaView::OnInverse()
{
    m_settings.m_bInverse = !m_settings.m_bInverse;
    // The flag and both colours change together: off gives black edges on white, on gives white
    // edges on black.
    m_settings.m_crEdge = m_settings.m_bInverse ? kWhite : kBlack;
    m_settings.m_crBackground = m_settings.m_bInverse ? kBlack : kWhite;
}

void CCorvalaView::OnResolution(int nId)
{
    const auto it = std::find_if(std::begin(kResolutions), std::end(kResolutions),
                                 [nId](const CResolutionChoice& choice) { return choice.nId == nId; });
    // An id outside the table leaves the resolution as it was.
    if (it != std::end(kResolutions))
        m_settings.m_nResolution = it->nTileSize;
}

void CCorvalaView::OnMask()
{
    CFilterDlg dialog;
    RunModal(dialog);
    // Whichever button closed it, the view takes the dialog's mask.
    std::copy(std::begin(dialog.m_fMask), std::end(dialog.m_fMask), std::begin(m_settings.m_fMask));
}

void CCorvalaView::OnFormulaType()
{
    ShowDropDownMenu(ID_FORMULA_TYPE, IDR_FORMULA_MENU, m_settings.m_nFormula);
}

void CCorvalaView::OnPrototypingResolution()
{
    // Turns a tile size into a menu position: 15 gives 0, 4 gives 1, 1 gives 2. Another size gives
    // -1, and the menu then opens without a default item.
    const int nDefault = m_settings.m_nResolution == 15 ? 0 : m_settings.m_nResolution == 4 ? 1
                         : m_settings.m_nResolution == 1 ? 2 : -1;
    ShowDropDownMenu(ID_PROTOTYPING_RESOLUTION, IDR_RESOLUTION_MENU, nDefault);
}

void CCorvalaView::ShowDropDownMenu(int nId, int nMenuId, int nDefaultItem)
{
    QWidget* pButton = m_toolButtonOf ? m_toolButtonOf(nId) : nullptr;
    const CMenuItem* pResource = MenuResource(nMenuId);
    if (!pButton || !pResource)
        return;
    // QRect's bottom is its last row, not the one after it: for a button 24 high it is 23, and the
    // added 1 puts the menu at 24, just below.
    const QPoint ptAt = pButton->mapToGlobal(pButton->rect().bottomLeft() + QPoint(0, 1));

    // Owned by the view: no update rules run, so the items carry no check marks, only the default.
    QMenu menu(this);
    for (const CMenuItem& item : pResource->children) {
        QAction* pAction = menu.addAction(QString::fromStdString(item.strText));
        pAction->setData(item.nId);
    }
    const QList<QAction*> actions = menu.actions();
    if (nDefaultItem > -1 && nDefaultItem < actions.size())
        menu.setDefaultAction(actions[nDefaultItem]);
    connect(&menu, &QMenu::hovered, this, [this](QAction* pAction) { emit MessagePrompt(pAction->data().toInt()); });
    QAction* pChosen = RunPopupMenu(menu, ptAt);
    // Hovering has left an item's prompt in place, so the idle message returns before the choice
    // runs, and also when nothing was chosen.
    emit MessagePrompt(AFX_IDS_IDLEMESSAGE);
    if (pChosen)
        OnCommand(pChosen->data().toInt());
}
