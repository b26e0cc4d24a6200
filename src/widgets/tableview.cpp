/*
 * Gives the table view a Scroller that it owns and that sweeps it by finger.
 */
#include "widgets/tableview.h"

#include "widgets/scroller.h"

TableView::TableView(QWidget* parent) : QTableView(parent), scroller_(new Scroller(this, this)) { }
