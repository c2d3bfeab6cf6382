/*
 * Builds a small fixed-size dialog with three columns: the icon, the texts and the OK button. The
 * widgets are children of the dialog and are deleted with it.
 */
#include "app/AboutDlg.h"

#include "res/ResourceImages.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CAboutDlg::CAboutDlg(QWidget* pParent) : QDialog(pParent)
{
    setWindowTitle("About VESTRAKO");

    auto* pIcon = new QLabel(this);
    pIcon->setObjectName("icon");
    pIcon->setPixmap(ApplicationIcon().pixmap(48, 48));
    pIcon->setAlignment(Qt::AlignTop);

    auto* pTitle = new QLabel("Visual Edge, Segmentation, Texture and Region Analysis Kit with Optimisation "
                              "(VESTRAKO) Version 1.0",
                              this);
    pTitle->setObjectName("title");
    pTitle->setWordWrap(true);
    // A wrapping label has no single natural size; the fixed width settles where lines break and
    // so how tall the dialog gets.
    pTitle->setFixedWidth(300);
    auto* pCredits = new QLabel("Written by the Corvala developers.\n"
                                "Edge detection, genetic optimisation, prototyping, filters, histograms "
                                "and segmentation for .bmp images.",
                                this);
    pCredits->setObjectName("credits");
    pCredits->setWordWrap(true);
    pCredits->setFixedWidth(300);

    auto* pOk = new QPushButton("OK", this);
    pOk->setObjectName("ok");
    // Lets the Enter key press OK.
    pOk->setDefault(true);
    connect(pOk, &QPushButton::clicked, this, &QDialog::accept);

    auto* pTexts = new QVBoxLayout;
    pTexts->addWidget(pTitle);
    pTexts->addSpacing(6);
    pTexts->addWidget(pCredits);
    // The stretch takes up spare height, so the texts stay at the top, level with the icon and the
    // button.
    pTexts->addStretch();
    auto* pButtons = new QVBoxLayout;
    pButtons->addWidget(pOk);
    pButtons->addStretch();
    auto* pLayout = new QHBoxLayout(this);
    pLayout->setSpacing(14);
    pLayout->addWidget(pIcon);
    pLayout->addLayout(pTexts);
    pLayout->addLayout(pButtons);
    // Ties the dialog to the layout's preferred size, so the user cannot resize it.
    pLayout->setSizeConstraint(QLayout::SetFixedSize);
}

CAboutDlg::~CAboutDlg() = default;
