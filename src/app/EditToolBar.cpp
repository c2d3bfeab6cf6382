/*
 * Builds the main toolbar from a fixed table of command ids and reports presses and hovering
 * through callbacks. LoadToolBar makes one action per id and records the action and its button in
 * two hashes. The event filter uses the button hash to turn mouse events back into command ids.
 */
#include "app/EditToolBar.h"

#include "res/Resource.h"
#include "res/ResourceImages.h"
#include "res/StringTable.h"

#include <QEvent>
#include <QPixmap>

#include <array>

namespace {
constexpr int kSeparator = 0;

// Toolbar 128: command ids in button order, separators as 0; images are taken in order.
constexpr std::array<int, 14> kMainToolBar = {
    ID_FILE_OPEN, kSeparator,       ID_EDGE_DETECT, kSeparator,      ID_OUTPUT_TYPE, kSeparator,   ID_INVERSE,
    kSeparator,   ID_HISTOGRAM_RGB, kSeparator,     ID_FORMULA_TYPE, ID_MASK,        ID_WATERSHED, ID_GENETIC};
} // namespace

CEditToolBar::CEditToolBar(QWidget* pParent) : QToolBar(pParent)
{
    setObjectName("MainToolBar");
    setWindowTitle(tr("Standard"));
    setIconSize(QSize(16, 15));
    setMovable(true);
    setFloatable(true);
    setAllowedAreas(Qt::AllToolBarAreas);
}

bool CEditToolBar::LoadToolBar(int nResourceId, std::function<void(int)> onCommand, std::function<void(int)> onPrompt)
{
    // Only the main frame's toolbar is known here; another id leaves the toolbar and its callbacks
    // untouched.
    if (nResourceId != IDR_MAINFRAME)
        return false;
    m_onPrompt = std::move(onPrompt);
    int nImage = 0;
    for (int nId : kMainToolBar) {
        if (nId == kSeparator) {
            addSeparator();
            continue;
        }
        // nImage advances for buttons only, not separators: ID_MASK is at index 11 of the table,
        // but with five separators before it, it takes image 6.
        QAction* pAction =
            addAction(QIcon(QPixmap::fromImage(ToolbarImage(nImage++))), QString::fromStdString(TooltipOf(nId)));
        pAction->setToolTip(QString::fromStdString(TooltipOf(nId)));
        connect(pAction, &QAction::triggered, this, [onCommand, nId] { onCommand(nId); });
        m_actions.insert(nId, pAction);
        if (QWidget* pButton = widgetForAction(pAction)) {
            pButton->installEventFilter(this);
            m_buttonIds.insert(pButton, nId);
        }
    }
    return true;
}

QWidget* CEditToolBar::ButtonOf(int nId) const
{
    QAction* pAction = ActionOf(nId);
    return pAction ? widgetForAction(pAction) : nullptr;
}

bool CEditToolBar::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (m_onPrompt && (pEvent->type() == QEvent::Enter || pEvent->type() == QEvent::Leave)) {
        const auto it = m_buttonIds.constFind(pWatched);
        // Widgets that are not in the hash cause no prompt. The event is passed on in either case,
        // so the buttons keep their normal hover behaviour.
        if (it != m_buttonIds.constEnd())
            m_onPrompt(pEvent->type() == QEvent::Enter ? it.value() : 0);
    }
    return QToolBar::eventFilter(pWatched, pEvent);
}
