#ifndef TRUSTEDHOSTSDIALOG_H
#define TRUSTEDHOSTSDIALOG_H

#include <QDialog>
#include <QItemSelection>

class QPushButton;
class TrustedHostsModel;

namespace Ui {
class TrustedHostsDialog;
}

// The trusted hosts for review: a finger-swept list with delete and back buttons, one set for
// landscape and one for portrait. A deletion is asked about and written at once.
class TrustedHostsDialog : public QDialog {
    Q_OBJECT
public:
    explicit TrustedHostsDialog(QWidget* parent = nullptr,
                                Qt::WindowFlags flags = Qt::WindowFlags());
    ~TrustedHostsDialog() override;

    using QDialog::exec;
    TrustedHostsModel* model() const { return model_; }

public slots:
    int exec(bool portraitMode);
    void deleteSelected();
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void rotate(int orientation);
    void enableRemoveButton(bool enable);

private:
    void showButtonSet();

    Ui::TrustedHostsDialog* ui_;
    bool portrait_ = false;
    TrustedHostsModel* model_ = nullptr;
};

#endif
