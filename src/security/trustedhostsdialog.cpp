/*
 * Shows the trusted hosts as a one-column table without headers and lets the user remove a host
 * after confirming. Landscape and portrait button sets are switched by showButtonSet like in the
 * certificates dialog. exec creates a new TrustedHostsModel each time and rewires the table's
 * selection model, whose changes enable or disable Remove. After a removal the manager saves the
 * list unless private browsing is on.
 */
#include "security/trustedhostsdialog.h"

#include "security/securitylog.h"
#include "security/trustedhostsmanager.h"
#include "security/trustedhostsmodel.h"
#include "widgets/messagebox.h"

#include "ui_trustedhostsdialog.h"

#include <QGraphicsProxyWidget>
#include <QHeaderView>
#include <QMessageBox>

TrustedHostsDialog::TrustedHostsDialog(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), ui_(new Ui::TrustedHostsDialog)
{
    ui_->setupUi(this);
    // The dialog takes a fixed 800 by 480 geometry at the origin.
    setGeometry(0, 0, 800, 480);
    for (QPushButton* button : { ui_->landRemoveButton, ui_->portRemoveButton })
        connect(button, &QPushButton::clicked, this, &TrustedHostsDialog::deleteSelected);
    for (QPushButton* button : { ui_->landCloseButton, ui_->portCloseButton })
        connect(button, &QPushButton::clicked, this, &QDialog::accept);
    // Return must not press a button nobody sees.
    for (QPushButton* button : { ui_->landRemoveButton, ui_->portRemoveButton, ui_->landCloseButton,
                                 ui_->portCloseButton })
        button->setAutoDefault(false);
    showButtonSet();
}

TrustedHostsDialog::~TrustedHostsDialog()
{
    delete ui_;
}

int TrustedHostsDialog::exec(bool portraitMode)
{
    portrait_ = portraitMode;
    // setModel gives the table a new selection model, so the selectionChanged connection must be
    // made again on every exec, after setModel.
    delete model_;
    model_ = new TrustedHostsModel(this);
    QTableView* table = ui_->tableView;
    table->setModel(model_);
    table->horizontalHeader()->hide();
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    table->resizeColumnsToContents();
    table->resizeRowsToContents();
    connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TrustedHostsDialog::selectionChanged);
    // Rows come and go with the list: a new host is as high as the others.
    connect(model_, &QAbstractItemModel::modelReset, table, &QTableView::resizeRowsToContents);
    showButtonSet();
    enableRemoveButton(false);
    return QDialog::exec();
}

void TrustedHostsDialog::selectionChanged(const QItemSelection& selected, const QItemSelection&)
{
    // Only the indexes newly selected in this change are counted, so a change that only deselects
    // disables Remove.
    const int count = selected.indexes().size();
    qCDebug(lcSecurity) << "SELECTED:" << count;
    enableRemoveButton(count > 0);
}

void TrustedHostsDialog::deleteSelected()
{
    if (!model_)
        return;
    const QModelIndexList selected = ui_->tableView->selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return;
    QGraphicsScene* scene = graphicsProxyWidget() ? graphicsProxyWidget()->scene() : nullptr;
    const int answer
        = MessageBox::askInScene(scene, tr("Confirm delete"), tr("Selected items will be deleted."),
                                 tr("Do you want to save you changes?"), MessageBox::Question);
    if (answer != QMessageBox::Yes)
        return;
    // Only the first selected index is removed, even if several are selected.
    model_->removeOne(selected.first());
    // In private browsing the removal stays in memory and is not written out.
    if (!TrustedHostsManager::isPrivateBrowsing())
        TrustedHostsManager::instance()->save();
    enableRemoveButton(false);
}

void TrustedHostsDialog::rotate(int orientation)
{
    // 0 means portrait and 1 means landscape; other values keep the current orientation.
    if (orientation == 0)
        portrait_ = true;
    else if (orientation == 1)
        portrait_ = false;
    showButtonSet();
}

void TrustedHostsDialog::showButtonSet()
{
    for (QPushButton* button : { ui_->portRemoveButton, ui_->portCloseButton })
        button->setVisible(portrait_);
    for (QPushButton* button : { ui_->landRemoveButton, ui_->landCloseButton })
        button->setVisible(!portrait_);
}

void TrustedHostsDialog::enableRemoveButton(bool enable)
{
    ui_->landRemoveButton->setEnabled(enable);
    ui_->portRemoveButton->setEnabled(enable);
}
