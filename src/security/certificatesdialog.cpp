/*
 * Lets the user review the certificate directory through a CertificationModel, delete files from
 * it and import .crt or .pem files. Two button sets exist, one for portrait and one for landscape,
 * and setNormalModeOn shows only the set for the current orientation. exec builds a fresh model
 * each time, so each showing lists the directory as it is now. modified_ records a successful
 * delete or import, and closing then tells the user a restart is needed. Messages and the file
 * chooser appear in the graphics scene of the dialog's proxy widget.
 */
#include "security/certificatesdialog.h"

#include "security/certificationmodel.h"
#include "security/securitylog.h"
#include "settings/selectfiledialog.h"
#include "widgets/messagedialog.h"
#include "widgets/scenedialog.h"
#include "widgets/scroller.h"

#include "ui_certificatesdialog.h"

#include <QDir>
#include <QFileInfo>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QHeaderView>
#include <QStandardPaths>

CertificatesDialog::CertificatesDialog(const QString& directory, QWidget* parent,
                                       Qt::WindowFlags flags)
    : QDialog(parent, flags), ui_(new Ui::CertificatesDialog), directory_(directory)
{
    ui_->setupUi(this);
    new Scroller(ui_->treeView, this);
    QTreeView* tree = ui_->treeView;
    // Activating or clicking a row enables Remove; pressing enables it only when the press hit a
    // valid row.
    connect(tree, &QTreeView::activated, this, [this] { enableButtons(true); });
    connect(tree, &QTreeView::clicked, this, [this] { enableButtons(true); });
    connect(tree, &QTreeView::pressed, this, &CertificatesDialog::rowSelected);
    for (QPushButton* button : { ui_->landRemoveButton, ui_->portRemoveButton })
        connect(button, &QPushButton::clicked, this, &CertificatesDialog::deleteItem);
    for (QPushButton* button : { ui_->landImportButton, ui_->portImportButton })
        connect(button, &QPushButton::clicked, this, &CertificatesDialog::openImportDialog);
    for (QPushButton* button : { ui_->landCloseButton, ui_->portCloseButton })
        connect(button, &QPushButton::clicked, this, &CertificatesDialog::closeDialog);
    // No button becomes the default, so Return never triggers Remove or Close unseen.
    for (QPushButton* button : findChildren<QPushButton*>())
        button->setAutoDefault(false);
    setNormalModeOn();
}

CertificatesDialog::~CertificatesDialog()
{
    delete ui_;
}

QString CertificatesDialog::importStartDirectory()
{
    // This folder is tried before the platform's documents location.
    const QString myDocs = QStringLiteral("/home/user/MyDocs");
    if (QFileInfo(myDocs).isDir())
        return myDocs;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

QGraphicsScene* CertificatesDialog::scene() const
{
    return graphicsProxyWidget() ? graphicsProxyWidget()->scene() : nullptr;
}

int CertificatesDialog::exec(bool portraitMode)
{
    portrait_ = portraitMode;
    modified_ = false;
    // The previous model is deleted and a new one reads the directory again, so files changed
    // since the last showing appear.
    delete model_;
    model_ = new CertificationModel(directory_, this);
    QTreeView* tree = ui_->treeView;
    tree->setModel(model_);
    tree->header()->setStretchLastSection(false);
    tree->header()->setSectionResizeMode(QHeaderView::Stretch);
    setNormalModeOn();
    enableButtons(false);
    return QDialog::exec();
}

void CertificatesDialog::rotate(int orientation)
{
    // Only 0 (portrait) and 1 (landscape) change the layout; any other value keeps the current
    // orientation and just reapplies it.
    if (orientation == 0)
        portrait_ = true;
    else if (orientation == 1)
        portrait_ = false;
    setNormalModeOn();
}

void CertificatesDialog::setNormalModeOn()
{
    for (QPushButton* button :
         { ui_->portImportButton, ui_->portRemoveButton, ui_->portCloseButton })
        button->setVisible(portrait_);
    for (QPushButton* button :
         { ui_->landImportButton, ui_->landRemoveButton, ui_->landCloseButton })
        button->setVisible(!portrait_);
}

void CertificatesDialog::closeDialog()
{
    // The message is shown before accept, so the user sees it while the dialog is still open.
    if (modified_)
        tell(tr("You must restart browser to activate your certificates modifications."));
    accept();
}

void CertificatesDialog::tell(const QString& text)
{
    // scene() is null when the dialog is not embedded in a graphics proxy.
    MessageDialog::showInScene(scene(), this, text);
}

void CertificatesDialog::enableButtons(bool value)
{
    ui_->landRemoveButton->setEnabled(value);
    ui_->portRemoveButton->setEnabled(value);
}

void CertificatesDialog::rowSelected(const QModelIndex& index)
{
    enableButtons(index.isValid());
}

void CertificatesDialog::deleteItem()
{
    if (!model_)
        return;
    const QModelIndex index = ui_->treeView->currentIndex();
    if (!index.isValid())
        return;
    QString why;
    if (!model_->removeCertificate(index, &why)) {
        tell(why);
        return;
    }
    // After a delete no row is current in the user's eyes, so Remove is disabled until another row
    // is chosen.
    enableButtons(false);
    modified_ = true;
}

void CertificatesDialog::openImportDialog()
{
    // Guards against an import before exec has created a model.
    if (!model_)
        model_ = new CertificationModel(directory_, this);
    SelectFileDialog chooser(importStartDirectory(),
                             { QStringLiteral("*.crt"), QStringLiteral("*.pem") });
    chooser.setWindowTitle(tr("Import new certificates"));
    if (QGraphicsScene* scene = this->scene())
        chooser.resize(scene->sceneRect().size().toSize());
    // The dialog is disabled while the chooser runs, so its own buttons cannot be pressed behind
    // it.
    setEnabled(false);
    const int result = SceneDialog::exec(scene(), &chooser);
    setEnabled(true);
    if (result != QDialog::Accepted)
        return;

    QStringList problems;
    int imported = 0;
    for (const QString& path : chooser.selectedFiles()) {
        QString why;
        // importFile also returns true when an identical file of that name is already there, so
        // such a file counts as imported and sets modified_.
        if (model_->importFile(path, &why)) {
            qCDebug(lcSecurity).noquote() << "CertificatesDialog " + QFileInfo(path).fileName();
            ++imported;
        } else {
            problems << why;
        }
    }
    // The model is re-read once after all files are handled, not once per file.
    if (imported > 0) {
        model_->reload();
        modified_ = true;
    }
    if (!problems.isEmpty())
        tell(problems.join(QLatin1Char('\n')));
}

void CertificatesDialog::clearCertificates()
{
    if (model_)
        model_->clear();
}
