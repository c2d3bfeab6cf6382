#include "app/HistoryPanel.h"

#include "view/CorvalaView.h"

#include <QFileInfo>
#include <QFont>
#include <QListWidget>
#include <QSignalBlocker>

CHistoryPanel::CHistoryPanel(CCorvalaView& view, QWidget* pParent) : QDockWidget(tr("History"), pParent), m_view(view)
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
    // The result beside the image is the step Use Result as Image would add: the last line, set apart.
    if (!m_view.ResultLabel().empty() && !m_view.ResultIsTheImage()) {
        auto* pItem = new QListWidgetItem(tr("Result: %1").arg(QString::fromStdString(m_view.ResultLabel())), m_pList);
        pItem->setToolTip(tr("The result beside the image; Use Result as Image makes it the image."));
        pItem->setFlags(Qt::ItemIsEnabled);
        QFont font = pItem->font();
        font.setItalic(true);
        pItem->setFont(font);
    }
    m_pList->setCurrentRow(nLevel);
    m_bRefreshing = false;
}

void CHistoryPanel::OnRowClicked(int nRow)
{
    if (m_view.IsCommandRunning() || nRow > int(m_view.History().size())) {
        Refresh();
        return;
    }
    m_view.ShowHistoryLevel(nRow);
    // An image the history no longer holds leaves the selection where the image is.
    Refresh();
}
