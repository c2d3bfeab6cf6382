#include "app/HistoryPanel.h"

#include "view/CorvalaView.h"

#include <QFileInfo>
#include <QListWidget>
#include <QSignalBlocker>

CHistoryPanel::CHistoryPanel(CCorvalaView& view, QWidget* pParent)
    : QDockWidget(tr("History"), pParent), m_view(view)
{
    setObjectName("HistoryPanel");
    m_pList = new QListWidget(this);
    m_pList->setObjectName("HistoryList");
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    setWidget(m_pList);
    connect(m_pList, &QListWidget::currentRowChanged, this, [this](int nRow) {
        if (!m_bRefreshing && nRow >= 0)
            OnRowClicked(nRow);
    });
    Refresh();
}

void CHistoryPanel::Refresh()
{
    m_bRefreshing = true;
    const std::string& strPath = m_view.RecipeInput();
    m_pList->clear();
    const QString name = QFileInfo(QString::fromStdString(strPath)).fileName();
    m_pList->addItem(tr("Opened %1").arg(name.isEmpty() ? tr("Untitled") : name));
    const int nLevel = m_view.HistoryLevel();
    const std::vector<CHistoryEntry>& history = m_view.History();
    for (std::size_t i = 0; i < history.size(); ++i) {
        auto* pItem = new QListWidgetItem(QString::fromStdString(history[i].strLabel), m_pList);
        pItem->setToolTip(pItem->text());
        // The Redo levels: still there, shown as not applied.
        if (int(i) >= nLevel)
            pItem->setForeground(m_pList->palette().brush(QPalette::Disabled, QPalette::Text));
    }
    m_pList->setCurrentRow(nLevel);
    m_bRefreshing = false;
}

void CHistoryPanel::OnRowClicked(int nRow)
{
    if (m_view.IsCommandRunning()) {
        Refresh();
        return;
    }
    m_view.ShowHistoryLevel(nRow);
    // An image the history no longer holds leaves the selection where the image is.
    Refresh();
}
