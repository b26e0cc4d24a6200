/*
 * Draws a push button with its icon stacked over a smaller caption. The style paints only the
 * button's bevel, and the icon and caption are then painted by hand inside a rectangle inset by 4
 * pixels. sizeHint measures that stacked layout with the same caption font, and minimumSizeHint
 * will not go below it. A button without text falls back to QPushButton's sizes and shows only its
 * centred icon.
 */
#include "widgets/touchbutton.h"

#include <QStyle>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace {
// Caption font at 60% of the point size, never below 7 points: 10 pt gives 6, raised to 7, and 15
// pt gives 9. A font sized in pixels reports a point size of -1 and also ends up at 7.
QFont captionFont(const QFont& font)
{
    QFont small = font;
    small.setPointSizeF(qMax(7.0, small.pointSizeF() * 0.6));
    return small;
}
} // namespace

TouchButton::TouchButton(QWidget* parent) : QPushButton(parent) { }

QSize TouchButton::sizeHint() const
{
    if (text().isEmpty())
        return QPushButton::sizeHint();
    // Measured with the same font paintEvent uses, so the hint fits what is drawn.
    const QFontMetrics metrics(captionFont(font()));
    // The painted area is inset by 4 on each side, within the style's frame.
    const int inset = 2 * 4 + 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    return QSize(qMax(iconSize().width(), metrics.horizontalAdvance(text())) + inset,
                 iconSize().height() + metrics.height() + inset);
}

QSize TouchButton::minimumSizeHint() const
{
    return text().isEmpty() ? QPushButton::minimumSizeHint() : sizeHint();
}

void TouchButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString text = option.text;
    const QIcon icon = option.icon;
    // Text and icon are cleared so the style draws the bevel alone and nothing lands twice.
    option.text.clear();
    option.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButton, option);

    const QRect area = rect().adjusted(4, 4, -4, -4);
    const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
    if (text.isEmpty()) {
        icon.paint(&painter, area, Qt::AlignCenter, mode);
        return;
    }
    const QFont small = captionFont(font());
    painter.setFont(small);
    const QFontMetrics metrics(small);
    const int textHeight = metrics.height();
    icon.paint(&painter, area.adjusted(0, 0, 0, -textHeight), Qt::AlignCenter, mode);
    // QRect::bottom is inclusive, hence the +1: the strip ends exactly on the area's last row, and
    // the icon gets what remains above it.
    const QRect textArea(area.left(), area.bottom() - textHeight + 1, area.width(), textHeight);
    painter.drawItemText(textArea, Qt::AlignCenter, palette(), isEnabled(),
                         metrics.elidedText(text, Qt::ElideRight, area.width()),
                         QPalette::ButtonText);
}
