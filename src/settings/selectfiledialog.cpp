/*
 * Lets the user pick files by touch: one list holds the current directory's sub-directories, the
 * other its files that match the name filters. Every move goes through changeDirectory, which
 * adopts only a readable target and then rebuilds both lists and the path label in
 * printDirectories. The accept method records the selected files against the listed directory
 * before moving anywhere, and reject empties the result.
 */
#include "settings/selectfiledialog.h"

#include "widgets/scroller.h"

#include "ui_selectfiledialog.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcChooser)

SelectFileDialog::SelectFileDialog(const QString& startPath, const QStringList& nameFilters,
                                   QWidget* parent)
    : QDialog(parent), ui_(new Ui::SelectFileDialog), dir_(QDir::home()), nameFilters_(nameFilters)
{
    ui_->setupUi(this);
    new Scroller(ui_->listWidget, this);
    new Scroller(ui_->listWidget_2, this);
    // Several files may be picked, one tap each.
    ui_->listWidget_2->setSelectionMode(QAbstractItemView::MultiSelection);
    connect(ui_->pushButtonCancel, &QPushButton::clicked, this, &SelectFileDialog::reject);
    connect(ui_->pushButtonOK, &QPushButton::clicked, this, &SelectFileDialog::accept);
    connect(ui_->pushButtonUp, &QPushButton::clicked, this, &SelectFileDialog::goPrevDir);
    connect(ui_->pushButtonHome, &QPushButton::clicked, this, &SelectFileDialog::goHome);
    connect(ui_->pushButtonFS, &QPushButton::clicked, this, &SelectFileDialog::goRootFS);
    connect(ui_->listWidget, &QListWidget::itemClicked, this, &SelectFileDialog::setDirectory);
    connect(ui_->listWidget, &QListWidget::itemDoubleClicked, this,
            &SelectFileDialog::goToDirectory);
    // dir_ starts at home, so a relative startPath resolves against home and an unusable one
    // leaves the dialog at home.
    changeDirectory(startPath);
}

SelectFileDialog::~SelectFileDialog()
{
    delete ui_;
}

void SelectFileDialog::setDirectory(QListWidgetItem* item)
{
    qCDebug(lcChooser) << "SelectFileDialog::setDirectory";
    if (item)
        ui_->labelPath->setText(QDir::cleanPath(dir_.absoluteFilePath(item->text())));
}

void SelectFileDialog::goToDirectory(QListWidgetItem* item)
{
    qCDebug(lcChooser) << "SelectFileDialog::goToDirectory";
    if (item)
        changeDirectory(dir_.absoluteFilePath(item->text()));
}

void SelectFileDialog::changeDirectory(const QString& path)
{
    qCDebug(lcChooser) << "SelectFileDialog::changeDirectory";
    // A copy takes the cd, so a missing or unreadable target leaves dir_ where it was; the lists
    // are rebuilt either way.
    QDir next(dir_);
    if (next.cd(path) && next.isReadable())
        dir_ = next;
    printDirectories();
}

void SelectFileDialog::printDirectories()
{
    qCDebug(lcChooser) << "SelectFileDialog::printDirectories";
    // Rebuilding the file list also drops any selection made there.
    ui_->listWidget->clear();
    ui_->listWidget->addItems(dir_.entryList(QDir::Dirs | QDir::NoDotAndDotDot));
    ui_->listWidget_2->clear();
    ui_->listWidget_2->addItems(dir_.entryList(nameFilters_, QDir::Files | QDir::NoDotAndDotDot));
    ui_->labelPath->setText(dir_.absolutePath());
}

void SelectFileDialog::goPrevDir()
{
    // At the root cdUp fails and the same listing is shown again.
    dir_.cdUp();
    printDirectories();
}

void SelectFileDialog::goHome()
{
    changeDirectory(QDir::homePath());
}

void SelectFileDialog::goRootFS()
{
    changeDirectory(QDir::rootPath());
}

void SelectFileDialog::accept()
{
    // The files picked belong to the directory they were listed in, whatever was tapped since.
    chosen_.clear();
    for (QListWidgetItem* item : ui_->listWidget_2->selectedItems())
        chosen_ << dir_.absoluteFilePath(item->text());
    // The tapped directory, held only in the label, becomes dir_ so directory() reports it.
    changeDirectory(ui_->labelPath->text());
    QDialog::accept();
}

void SelectFileDialog::reject()
{
    chosen_.clear();
    QDialog::reject();
}
