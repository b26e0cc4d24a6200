#include "widgets/tableview.h"

#include "widgets/scroller.h"

TableView::TableView(QWidget* parent) : QTableView(parent), scroller_(new Scroller(this, this)) { }

void TableView::mousePressEvent(QMouseEvent* event)
{
    QTableView::mousePressEvent(event);
    scroller_->press(event);
}

void TableView::mouseReleaseEvent(QMouseEvent* event)
{
    QTableView::mouseReleaseEvent(event);
    scroller_->release(event);
}

void TableView::mouseMoveEvent(QMouseEvent* event)
{
    // A drag sweeps the list; it does not drag a selection along.
    scroller_->move(event);
}
