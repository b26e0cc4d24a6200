/*
 * Lets the user pick a directory by browsing. dir_ is the directory being listed, the list shows
 * its subdirectories, and labelPath names either dir_ or the entry last tapped. A tap only changes
 * the label, a double tap enters the entry, and the up, home and root buttons move dir_. accept()
 * enters whatever the label names, when that can be entered, before closing.
 */
#include "settings/selectdirdialog.h"

#include "widgets/scroller.h"

#include "ui_selectdirdialog.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcChooser, "lumora.settings.chooser")

SelectDirDialog::SelectDirDialog(const QString& startPath, QWidget* parent)
    : QDialog(parent), ui_(new Ui::SelectDirDialog), dir_(QDir::home())
{
    ui_->setupUi(this);
    new Scroller(ui_->listWidget, this);
    connect(ui_->pushButtonCancel, &QPushButton::clicked, this, &SelectDirDialog::reject);
    connect(ui_->pushButtonOK, &QPushButton::clicked, this, &SelectDirDialog::accept);
    connect(ui_->pushButtonUp, &QPushButton::clicked, this, &SelectDirDialog::goPrevDir);
    connect(ui_->pushButtonHome, &QPushButton::clicked, this, &SelectDirDialog::goHome);
    connect(ui_->pushButtonFS, &QPushButton::clicked, this, &SelectDirDialog::goRootFS);
    connect(ui_->listWidget, &QListWidget::itemClicked, this, &SelectDirDialog::setDirectory);
    connect(ui_->listWidget, &QListWidget::itemDoubleClicked, this,
            &SelectDirDialog::goToDirectory);
    // The dialog starts in the home directory, and a startPath that cannot be entered leaves it
    // there.
    changeDirectory(startPath);
}

SelectDirDialog::~SelectDirDialog()
{
    delete ui_;
}

void SelectDirDialog::setDirectory(QListWidgetItem* item)
{
    qCDebug(lcChooser) << "SelectDirDialog::setDirectory";
    // Shows the tapped entry's cleaned absolute path without entering it.
    if (item)
        ui_->labelPath->setText(QDir::cleanPath(dir_.absoluteFilePath(item->text())));
}

void SelectDirDialog::goToDirectory(QListWidgetItem* item)
{
    qCDebug(lcChooser) << "SelectDirDialog::goToDirectory";
    if (item)
        changeDirectory(dir_.absoluteFilePath(item->text()));
}

void SelectDirDialog::changeDirectory(const QString& path)
{
    qCDebug(lcChooser) << "SelectDirDialog::changeDirectory";
    // A directory that cannot be entered keeps the current one.
    QDir next(dir_);
    // cd() resolves a relative path against dir_, so list entries and absolute paths both work.
    if (next.cd(path) && next.isReadable())
        dir_ = next;
    printDirectories();
}

void SelectDirDialog::printDirectories()
{
    qCDebug(lcChooser) << "SelectDirDialog::printDirectories";
    ui_->listWidget->clear();
    // Only subdirectories are listed, without "." and "..".
    ui_->listWidget->addItems(dir_.entryList(QDir::Dirs | QDir::NoDotAndDotDot));
    ui_->labelPath->setText(dir_.absolutePath());
}

void SelectDirDialog::goPrevDir()
{
    // At the root cdUp() fails, and the listing is shown again unchanged.
    dir_.cdUp();
    printDirectories();
}

void SelectDirDialog::goHome()
{
    changeDirectory(QDir::homePath());
}

void SelectDirDialog::goRootFS()
{
    changeDirectory(QDir::rootPath());
}

void SelectDirDialog::accept()
{
    // A tapped directory is the choice even when it was not entered.
    changeDirectory(ui_->labelPath->text());
    QDialog::accept();
}

void SelectDirDialog::reject()
{
    QDialog::reject();
}
