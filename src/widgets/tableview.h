#ifndef TABLEVIEW_H
#define TABLEVIEW_H

#include <QTableView>

class Scroller;

// Table view (the trusted hosts list) scrolled by finger sweeps.
class TableView : public QTableView {
    Q_OBJECT
public:
    explicit TableView(QWidget* parent = nullptr);

    Scroller* scroller() const { return scroller_; }

private:
    Scroller* scroller_;
};

#endif
