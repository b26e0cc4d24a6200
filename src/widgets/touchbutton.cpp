#include "widgets/touchbutton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

TouchButton::TouchButton(QWidget* parent) : QPushButton(parent) { }

void TouchButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString text = option.text;
    const QIcon icon = option.icon;
    option.text.clear();
    option.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButton, option);

    const QRect area = rect().adjusted(4, 4, -4, -4);
    const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
    if (text.isEmpty()) {
        icon.paint(&painter, area, Qt::AlignCenter, mode);
        return;
    }
    QFont small = font();
    small.setPointSizeF(qMax(7.0, small.pointSizeF() * 0.6));
    painter.setFont(small);
    const QFontMetrics metrics(small);
    const int textHeight = metrics.height();
    icon.paint(&painter, area.adjusted(0, 0, 0, -textHeight), Qt::AlignCenter, mode);
    const QRect textArea(area.left(), area.bottom() - textHeight + 1, area.width(), textHeight);
    painter.drawItemText(textArea, Qt::AlignCenter, palette(), isEnabled(),
                         metrics.elidedText(text, Qt::ElideRight, area.width()),
                         QPalette::ButtonText);
}
