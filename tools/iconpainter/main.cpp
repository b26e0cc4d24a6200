// Draws every PNG image compiled into Lumora, so the icon set is code we can review and redraw.
//
// Usage: iconpainter OUTPUT_DIR        writes all images (OUTPUT_DIR/default/ for the default set)
//        iconpainter --list            prints the relative file names it draws, one per line
//        iconpainter --sheet FILE.png  writes a contact sheet of the set, twice its size, on a
//                                      white and on a dark background
//
// Style: flat white glyphs on round coloured badges with a thin light rim, so each button reads
// both on a white page and on the dark translucent chrome. Glyphs are drawn in a 100 x 100 unit
// box scaled to the image size, so one drawing serves every size.

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>
#include <QtMath>

#include <functional>
#include <vector>

namespace {

// A badge colour and the darker colour stroked around it; also used for the octagon, globe, folder
// and list icons.
struct Tone {
    QColor fill;
    QColor edge;
};

const Tone Blue { QColor(0x1e, 0x6f, 0xd9), QColor(0x0d, 0x47, 0x9a) };
const Tone Green { QColor(0x2b, 0x9a, 0x4c), QColor(0x17, 0x62, 0x2e) };
const Tone Red { QColor(0xd8, 0x3a, 0x32), QColor(0x8e, 0x1f, 0x1a) };
const Tone Orange { QColor(0xf0, 0x8a, 0x1a), QColor(0xa6, 0x57, 0x06) };
const Tone Grey { QColor(0xa4, 0xa9, 0xae), QColor(0x6b, 0x70, 0x75) };
const Tone Amber { QColor(0xf6, 0xbb, 0x36), QColor(0xb0, 0x76, 0x0a) };

// Glyph colour and the badge colour behind it (for cut-outs such as a door or a keyhole).
struct Ink {
    // Colour the glyph is drawn in.
    QColor fg;
    // Colour of the surface behind the glyph, drawn to make holes and halos look cut out.
    QColor bg;
};

// White glyph whose cut-outs take the badge's own fill, so a hole reads as badge showing through.
Ink inkOn(const Tone& tone)
{
    return { Qt::white, tone.fill };
}

// Round caps and joins unless a caller asks otherwise; arcArrow passes a flat cap so its head
// covers the stroke end.
QPen strokePen(const QColor& colour, qreal width, Qt::PenCapStyle cap = Qt::RoundCap)
{
    return QPen(colour, width, Qt::SolidLine, cap, Qt::RoundJoin);
}

void fillPath(QPainter& p, const QPainterPath& path, const QColor& colour)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(path);
}

// Closes the outline and fills it with no pen.
void polygon(QPainter& p, const QVector<QPointF>& points, const QColor& colour)
{
    QPainterPath path;
    path.addPolygon(points);
    path.closeSubpath();
    fillPath(p, path, colour);
}

// Round badge filling the unit box: light rim for dark backgrounds, dark edge for light ones.
void badge(QPainter& p, const Tone& tone)
{
    // Translucent white disc of radius 48.5 first; the coloured disc of 44.5 with a 3-unit edge
    // reaches out to 46, leaving a 2.5-unit light rim.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 235));
    p.drawEllipse(QPointF(50, 50), 48.5, 48.5);
    p.setBrush(tone.fill);
    p.setPen(QPen(tone.edge, 3));
    p.drawEllipse(QPointF(50, 50), 44.5, 44.5);
}

// Red octagon: the stop sign of the address bar.
void octagon(QPainter& p, qreal radius)
{
    // Vertices start at 22.5 degrees and step by 45, so the edges face straight up, down and
    // sideways; radius is centre to vertex.
    QPolygonF points;
    for (int i = 0; i < 8; ++i) {
        const qreal a = qDegreesToRadians(22.5 + 45.0 * i);
        points << QPointF(50 + radius * qCos(a), 50 + radius * qSin(a));
    }
    // The wide white outline goes first; the red fill then covers its inner half, so only the
    // outer half shows as a rim.
    p.setPen(QPen(QColor(255, 255, 255, 235), 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(points);
    p.setPen(QPen(Red.edge, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Red.fill);
    p.drawPolygon(points);
}

// Arc in Qt's degrees (counter-clockwise from three o'clock) ending in an arrow head.
void arcArrow(QPainter& p, const QColor& colour, QPointF centre, qreal radius, qreal startDeg,
              qreal spanDeg, qreal width, qreal head)
{
    // Bounding square of the arc's circle.
    const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    // Leave room for the head so the stroke does not poke through its tip.
    const qreal trim = qRadiansToDegrees(head * 0.45 / radius) * (spanDeg < 0 ? -1 : 1);
    p.setPen(strokePen(colour, width, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    // Qt arc angles are in sixteenths of a degree.
    p.drawArc(box, qRound(startDeg * 16), qRound((spanDeg - trim) * 16));

    const qreal end = qDegreesToRadians(startDeg + spanDeg);
    // Screen y grows downwards while Qt's angles turn counter-clockwise, hence the minus on the
    // sine.
    const QPointF at(centre.x() + radius * qCos(end), centre.y() - radius * qSin(end));
    // Tangent pointing towards increasing angle; flipped for negative spans so the head points the
    // way the arc travels.
    QPointF dir(-qSin(end), -qCos(end));
    if (spanDeg < 0)
        dir = -dir;
    const QPointF normal(-dir.y(), dir.x());
    // Triangle whose tip is 0.55 head ahead of the arc end and whose base, 1.4 head wide, sits
    // 0.45 head behind it, on the trimmed stroke end.
    polygon(p,
            { at + dir * head * 0.55, at - dir * head * 0.45 + normal * head * 0.7,
              at - dir * head * 0.45 - normal * head * 0.7 },
            colour);
}

// Centres the text's outline bounding box on centre, not its font metrics, so a glyph such as "?"
// sits visually centred.
void drawCentredText(QPainter& p, const QString& text, const QFont& font, QPointF centre,
                     const QColor& colour)
{
    QPainterPath path;
    path.addText(0, 0, font, text);
    const QRectF bounds = path.boundingRect();
    path.translate(centre - bounds.center());
    fillPath(p, path, colour);
}

// Bold by default; the pixel size is rounded to an integer and hinting is off so outlines scale
// evenly.
QFont dejaVu(qreal pixelSize, bool bold = true)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(qRound(pixelSize));
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// ---- glyphs, in the 100 x 100 unit box ------------------------------------------------------

void glyphArrow(QPainter& p, const Ink& ink, bool right)
{
    // The right arrow is the left one mirrored about x = 50.
    p.save();
    if (right) {
        p.translate(100, 0);
        p.scale(-1, 1);
    }
    p.setPen(strokePen(ink.fg, 9));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(72, 50), QPointF(31, 50));
    p.drawPolyline(
        QPolygonF(QVector<QPointF> { QPointF(49, 31), QPointF(30, 50), QPointF(49, 69) }));
    p.restore();
}

// Scales a 0..1 house outline by s and offsets it, e.g. origin (24, 24) and s 52 put the apex at
// (50, 24) and the base at y 76.
QPainterPath housePath(QPointF origin, qreal s)
{
    // Unit house 0..1: roof apex at the top, body below.
    const QVector<QPointF> unit { QPointF(0.5, 0.0),  QPointF(1.0, 0.47), QPointF(0.86, 0.47),
                                  QPointF(0.86, 1.0), QPointF(0.14, 1.0), QPointF(0.14, 0.47),
                                  QPointF(0.0, 0.47) };
    QPolygonF points;
    for (const QPointF& pt : unit)
        points << origin + pt * s;
    QPainterPath path;
    path.addPolygon(points);
    path.closeSubpath();
    return path;
}

void glyphHome(QPainter& p, const Ink& ink)
{
    // The 3-unit stroke in the fill colour rounds the corners; the door is then painted in the
    // badge colour.
    QPainterPath house = housePath(QPointF(24, 24), 52);
    p.setPen(strokePen(ink.fg, 3));
    p.setBrush(ink.fg);
    p.drawPath(house);
    p.setPen(Qt::NoPen);
    p.setBrush(ink.bg);
    p.drawRoundedRect(QRectF(44, 56, 12, 20), 2, 2);
}

void glyphHomePlus(QPainter& p, const Ink& ink)
{
    QPainterPath house = housePath(QPointF(24, 24), 52);
    p.setPen(strokePen(ink.fg, 3));
    p.setBrush(ink.fg);
    p.drawPath(house);
    // The plus is painted in the badge colour, so it reads as cut into the house.
    p.setPen(strokePen(ink.bg, 6));
    p.drawLine(QPointF(50, 52), QPointF(50, 70));
    p.drawLine(QPointF(41, 61), QPointF(59, 61));
}

// A dot and two quarter arcs, both centred at (31, 69) with radii 21 and 37, spanning 0 to 90
// degrees into the upper right.
void glyphRss(QPainter& p, const Ink& ink)
{
    p.setPen(Qt::NoPen);
    p.setBrush(ink.fg);
    p.drawEllipse(QPointF(35, 65), 6.5, 6.5);
    p.setPen(strokePen(ink.fg, 8));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(31 - 21, 69 - 21, 42, 42), 0, 90 * 16);
    p.drawArc(QRectF(31 - 37, 69 - 37, 74, 74), 0, 90 * 16);
}

// Rectangle with a V notch at the bottom, its point at 74 % of the height in the middle.
QVector<QPointF> ribbon(qreal left, qreal top, qreal width, qreal height)
{
    return { QPointF(left, top), QPointF(left + width, top), QPointF(left + width, top + height),
             QPointF(left + width / 2, top + height * 0.74), QPointF(left, top + height) };
}

// The back ribbon is drawn at alpha 150; the front one gets a 5-unit outline in the badge colour,
// then a 3-unit one in the glyph colour, leaving a 1-unit halo that separates it from the back
// ribbon.
void glyphBookmarks(QPainter& p, const Ink& ink)
{
    // A ribbon over a second one behind it: the list of saved pages.
    p.setPen(strokePen(QColor(ink.fg.red(), ink.fg.green(), ink.fg.blue(), 150), 3));
    p.setBrush(QColor(ink.fg.red(), ink.fg.green(), ink.fg.blue(), 150));
    p.drawPolygon(ribbon(44, 22, 26, 46));
    p.setPen(strokePen(ink.bg, 5));
    p.setBrush(ink.fg);
    p.drawPolygon(ribbon(30, 30, 28, 48));
    p.setPen(strokePen(ink.fg, 3));
    p.drawPolygon(ribbon(30, 30, 28, 48));
}

void glyphAddBookmark(QPainter& p, const Ink& ink)
{
    // Solid ribbon on the left, 8-unit plus on the right.
    p.setPen(strokePen(ink.fg, 3));
    p.setBrush(ink.fg);
    p.drawPolygon(ribbon(27, 24, 28, 50));
    p.setPen(strokePen(ink.fg, 8));
    p.drawLine(QPointF(68, 52), QPointF(68, 74));
    p.drawLine(QPointF(57, 63), QPointF(79, 63));
}

// Disc of 0.74 radius joined with eight rounded teeth reaching from -radius to -0.4 radius, turned
// in 45-degree steps; the 0.32 hole is subtracted, so it stays transparent and the badge shows
// through.
QPainterPath gearPath(QPointF centre, qreal radius)
{
    QPainterPath body;
    body.addEllipse(centre, radius * 0.74, radius * 0.74);
    for (int i = 0; i < 8; ++i) {
        QPainterPath tooth;
        tooth.addRoundedRect(QRectF(-radius * 0.2, -radius, radius * 0.4, radius * 0.6),
                             radius * 0.08, radius * 0.08);
        QTransform t;
        t.translate(centre.x(), centre.y());
        t.rotate(45.0 * i);
        body = body.united(t.map(tooth));
    }
    QPainterPath hole;
    hole.addEllipse(centre, radius * 0.32, radius * 0.32);
    return body.subtracted(hole);
}

void glyphGear(QPainter& p, const Ink& ink)
{
    fillPath(p, gearPath(QPointF(50, 50), 29), ink.fg);
}

void glyphQuestion(QPainter& p, const Ink& ink)
{
    drawCentredText(p, QStringLiteral("?"), dejaVu(64), QPointF(50, 50), ink.fg);
}

// Defaults suit the close badge; other callers pass a smaller arm, width or centre.
void glyphCross(QPainter& p, const Ink& ink, qreal arm = 16, QPointF c = QPointF(50, 50),
                qreal width = 9)
{
    p.setPen(strokePen(ink.fg, width));
    p.drawLine(c + QPointF(-arm, -arm), c + QPointF(arm, arm));
    p.drawLine(c + QPointF(arm, -arm), c + QPointF(-arm, arm));
}

void glyphDevice(QPainter& p, const Ink& ink, bool landscape)
{
    // Landscape turns only the phone body 90 degrees about the centre; the arrows are drawn after
    // the restore.
    p.save();
    if (landscape) {
        p.translate(50, 50);
        p.rotate(90);
        p.translate(-50, -50);
    }
    p.setPen(strokePen(ink.fg, 6));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(37, 26, 26, 48), 5, 5);
    p.setPen(Qt::NoPen);
    p.setBrush(ink.fg);
    p.drawEllipse(QPointF(50, 66), 2.8, 2.8);
    p.restore();
    // The turning arrow keeps its place so both images read as "rotate".
    arcArrow(p, ink.fg, QPointF(50, 50), 33, 105, -60, 5.5, 13);
    arcArrow(p, ink.fg, QPointF(50, 50), 33, 285, -60, 5.5, 13);
}

void glyphReload(QPainter& p, const Ink& ink)
{
    // A near-full clockwise circle starting at 75 degrees, leaving a gap at the top right where
    // the head lands.
    arcArrow(p, ink.fg, QPointF(50, 51), 21, 75, -285, 8.5, 21);
}

void glyphCheck(QPainter& p, const Ink& ink)
{
    p.setPen(strokePen(ink.fg, 10));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(
        QPolygonF(QVector<QPointF> { QPointF(29, 52), QPointF(44, 67), QPointF(72, 36) }));
}

void glyphBin(QPainter& p, const Ink& ink)
{
    // Lid line, handle, tapered body, then three slots painted in the badge colour.
    p.setPen(strokePen(ink.fg, 6));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(30, 33), QPointF(70, 33));
    p.drawRoundedRect(QRectF(43, 24, 14, 9), 2, 2);
    polygon(p, { QPointF(35, 40), QPointF(65, 40), QPointF(62, 76), QPointF(38, 76) }, ink.fg);
    p.setPen(strokePen(ink.bg, 3.5));
    for (qreal x : { 44.0, 50.0, 56.0 })
        p.drawLine(QPointF(x, 47), QPointF(x, 69));
}

// Laid out along x, tip at -0.5 length and body from -0.3 to 0.5 length, then rotated -45 degrees
// so the tip points down-left. With outline set, a 6-unit halo in the badge colour is drawn first
// to separate the pencil from what lies beneath; the two cross lines mark the ferrule and where
// the tip meets the body.
void pencil(QPainter& p, const Ink& ink, QPointF centre, qreal length, qreal width, bool outline)
{
    p.save();
    p.translate(centre);
    p.rotate(-45);
    QPainterPath body;
    body.addRoundedRect(QRectF(-length * 0.30, -width / 2, length * 0.80, width), 1.5, 1.5);
    QPainterPath tip;
    tip.addPolygon(
        QPolygonF(QVector<QPointF> { QPointF(-length * 0.30, -width / 2), QPointF(-length * 0.5, 0),
                                     QPointF(-length * 0.30, width / 2) }));
    tip.closeSubpath();
    QPainterPath whole = body.united(tip);
    if (outline) {
        p.setPen(strokePen(ink.bg, 6));
        p.setBrush(Qt::NoBrush);
        p.drawPath(whole);
    }
    fillPath(p, whole, ink.fg);
    p.setPen(strokePen(ink.bg, 2.5, Qt::FlatCap));
    p.drawLine(QPointF(length * 0.32, -width / 2), QPointF(length * 0.32, width / 2));
    p.drawLine(QPointF(-length * 0.30, -width / 2), QPointF(-length * 0.30, width / 2));
    p.restore();
}

void glyphPencil(QPainter& p, const Ink& ink)
{
    pencil(p, ink, QPointF(52, 48), 62, 14, false);
}

// Body starting one tab height down, joined with a tab 42 % wide and twice the tab height tall so
// the two overlap.
QPainterPath folderPath(QRectF r)
{
    const qreal tabW = r.width() * 0.42, tabH = r.height() * 0.16;
    QPainterPath path;
    path.addRoundedRect(QRectF(r.left(), r.top() + tabH, r.width(), r.height() - tabH),
                        r.width() * 0.07, r.width() * 0.07);
    QPainterPath tab;
    tab.addRoundedRect(QRectF(r.left(), r.top(), tabW, tabH * 2), r.width() * 0.06,
                       r.width() * 0.06);
    return path.united(tab);
}

void glyphFolderPlus(QPainter& p, const Ink& ink)
{
    fillPath(p, folderPath(QRectF(24, 28, 52, 44)), ink.fg);
    p.setPen(strokePen(ink.bg, 6));
    p.drawLine(QPointF(50, 44), QPointF(50, 64));
    p.drawLine(QPointF(40, 54), QPointF(60, 54));
}

void glyphRenameFolder(QPainter& p, const Ink& ink)
{
    // The folder is moved up and left so the outlined pencil can overlap its lower right corner.
    fillPath(p, folderPath(QRectF(21, 26, 48, 40)), ink.fg);
    pencil(p, ink, QPointF(60, 62), 40, 10, true);
}

void glyphImport(QPainter& p, const Ink& ink)
{
    p.setPen(strokePen(ink.fg, 7));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF(
        QVector<QPointF> { QPointF(27, 58), QPointF(27, 73), QPointF(73, 73), QPointF(73, 58) }));
    p.drawLine(QPointF(50, 24), QPointF(50, 58));
    p.drawPolyline(
        QPolygonF(QVector<QPointF> { QPointF(37, 46), QPointF(50, 59), QPointF(63, 46) }));
}

void glyphWindows(QPainter& p, const Ink& ink)
{
    // Back window as an outline. The front window gets a halo in the badge colour, then a solid
    // fill, then an inner rectangle in the badge colour. That leaves a frame 3.5 units at the
    // sides and 7 at the top.
    p.setPen(strokePen(ink.fg, 5));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(38, 25, 36, 29), 3, 3);
    p.setPen(strokePen(ink.bg, 5));
    p.setBrush(ink.fg);
    p.drawRoundedRect(QRectF(24, 40, 38, 32), 3, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(ink.fg);
    p.drawRoundedRect(QRectF(24, 40, 38, 32), 3, 3);
    p.setBrush(ink.bg);
    p.drawRect(QRectF(27.5, 47, 31, 22));
}

void glyphPadlock(QPainter& p, const Ink& ink)
{
    // The shackle rises from (38, 48), arcs clockwise over the top and comes down at x 62; its
    // ends are hidden under the body.
    p.setPen(strokePen(ink.fg, 7, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    QPainterPath shackle;
    shackle.moveTo(38, 48);
    shackle.lineTo(38, 38);
    shackle.arcTo(QRectF(38, 26, 24, 24), 180, -180);
    shackle.lineTo(62, 48);
    p.drawPath(shackle);
    p.setPen(Qt::NoPen);
    p.setBrush(ink.fg);
    p.drawRoundedRect(QRectF(30, 46, 40, 30), 5, 5);
    // Keyhole: a circle and a slot in the badge colour.
    p.setBrush(ink.bg);
    p.drawEllipse(QPointF(50, 57), 4.5, 4.5);
    p.drawRect(QRectF(48, 58, 4, 10));
}

void glyphTabClose(QPainter& p, const Ink& ink)
{
    // Trapezoid tab with rounded top corners; the cross uses swapped ink so it is painted in the
    // badge colour on top of it.
    QPainterPath tab;
    tab.moveTo(20, 72);
    tab.lineTo(27, 36);
    tab.quadTo(28.5, 30, 35, 30);
    tab.lineTo(65, 30);
    tab.quadTo(71.5, 30, 73, 36);
    tab.lineTo(80, 72);
    tab.closeSubpath();
    fillPath(p, tab, ink.fg);
    glyphCross(p, Ink { ink.bg, ink.fg }, 8.5, QPointF(50, 52), 6.5);
}

void glyphTextCursor(QPainter& p, const Ink& ink)
{
    // I-beam: a stem with curved serifs at both ends and a short crossbar.
    p.setPen(strokePen(ink.fg, 6.5));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(50, 30), QPointF(50, 70));
    QPainterPath serifs;
    serifs.moveTo(38, 25);
    serifs.quadTo(50, 25, 50, 32);
    serifs.quadTo(50, 25, 62, 25);
    serifs.moveTo(38, 75);
    serifs.quadTo(50, 75, 50, 68);
    serifs.quadTo(50, 75, 62, 75);
    p.drawPath(serifs);
    p.drawLine(QPointF(41, 50), QPointF(59, 50));
}

void glyphHand(QPainter& p, const Ink& ink)
{
    // Four fingers of different heights, joined with a palm and a thumb rotated -38 degrees about
    // (38, 64).
    QPainterPath hand;
    const qreal fingerTops[] = { 30, 24, 26, 33 };
    for (int i = 0; i < 4; ++i) {
        QPainterPath finger;
        finger.addRoundedRect(QRectF(35 + i * 9.2, fingerTops[i], 8, 38), 4, 4);
        hand = hand.united(finger);
    }
    QPainterPath palm;
    palm.addRoundedRect(QRectF(35, 48, 36, 30), 12, 12);
    hand = hand.united(palm);
    QPainterPath thumb;
    thumb.addRoundedRect(QRectF(-4, -22, 8.5, 28), 4.25, 4.25);
    QTransform t;
    t.translate(38, 64);
    t.rotate(-38);
    hand = hand.united(t.map(thumb));
    fillPath(p, hand, ink.fg);
    // Gaps between the fingers keep them readable at 48 pixels.
    p.setPen(strokePen(ink.bg, 1.8));
    for (int i = 1; i < 4; ++i) {
        const qreal x = 35 + i * 9.2 - 0.6;
        p.drawLine(QPointF(x, fingerTops[i] + 6), QPointF(x, 52));
    }
}

void glyphPower(QPainter& p, const Ink& ink)
{
    // The arc starts at 123 degrees and spans 294, leaving a 66-degree gap centred at twelve
    // o'clock for the upright stroke.
    p.setPen(strokePen(ink.fg, 7.5));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(31, 33, 38, 38), 123 * 16, 294 * 16);
    p.drawLine(QPointF(50, 24), QPointF(50, 50));
}

void glyphMenu(QPainter& p, const Ink& ink)
{
    p.setPen(strokePen(ink.fg, 7.5));
    for (qreal y : { 36.0, 50.0, 64.0 })
        p.drawLine(QPointF(32, y), QPointF(68, y));
}

// ---- composite images -------------------------------------------------------------------

using Glyph = std::function<void(QPainter&, const Ink&)>;

// Captures the tone and glyph by value and returns a painter routine: badge first, then the glyph
// in white on it.
std::function<void(QPainter&)> badgeIcon(const Tone& tone, Glyph glyph)
{
    return [tone, glyph](QPainter& p) {
        badge(p, tone);
        glyph(p, inkOn(tone));
    };
}

std::function<void(QPainter&)> dimmedIcon(Glyph glyph)
{
    // The opacity stays set on this painter for the rest of this image, so it fades both badge and
    // glyph; render gives each image a new painter.
    return [glyph](QPainter& p) {
        p.setOpacity(0.75);
        badge(p, Grey);
        glyph(p, Ink { QColor(255, 255, 255, 215), Grey.fill });
    };
}

// Stop sign inside a progress ring; quarters = 0 gives the plain stop button.
void progressStop(QPainter& p, int quarters)
{
    // A grey track with a white halo under it. The green arc runs clockwise from twelve o'clock
    // for quarters * 90 degrees, e.g. 2 ends at six o'clock. A full ring uses flat caps.
    const QRectF ring(50 - 42, 50 - 42, 84, 84);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 200), 11));
    p.drawEllipse(ring);
    p.setPen(QPen(QColor(0x80, 0x86, 0x8c, 190), 7));
    p.drawEllipse(ring);
    if (quarters > 0) {
        p.setPen(QPen(QColor(0x2f, 0xb8, 0x5a), 8, Qt::SolidLine,
                      quarters == 4 ? Qt::FlatCap : Qt::RoundCap));
        p.drawArc(ring, 90 * 16, -90 * 16 * quarters);
    }
    octagon(p, 30);
    glyphCross(p, Ink { Qt::white, Red.fill }, 9, QPointF(50, 50), 7.5);
}

void globe(QPainter& p)
{
    // The globe is moved left and down from the centre to leave room for the sun at the top right.
    const QPointF c(47, 53);
    const qreal r = 40;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 235));
    p.drawEllipse(c, r + 4, r + 4);
    p.setBrush(Blue.fill);
    p.setPen(QPen(Blue.edge, 3));
    p.drawEllipse(c, r, r);

    p.save();
    QPainterPath clip;
    clip.addEllipse(c, r - 1.5, r - 1.5);
    // Clipped just inside the rim so the grid lines stop at the edge.
    p.setClipPath(clip);
    p.setBrush(Qt::NoBrush);
    p.setPen(strokePen(QColor(255, 255, 255, 215), 3.2));
    p.drawEllipse(c, r * 0.45, r);
    p.drawLine(QPointF(c.x(), c.y() - r), QPointF(c.x(), c.y() + r));
    p.drawLine(QPointF(c.x() - r, c.y()), QPointF(c.x() + r, c.y()));
    // Parallels bow like on a sphere seen slightly from above.
    for (qreal dy : { -0.52, 0.52 }) {
        QPainterPath parallel;
        const qreal y = c.y() + dy * r;
        parallel.moveTo(c.x() - r, y);
        parallel.quadTo(c.x(), y + 9, c.x() + r, y);
        p.drawPath(parallel);
    }
    p.restore();

    // The light: a warm sun rising over the globe's shoulder.
    const QPointF sun(75, 25);
    p.setPen(strokePen(QColor(0xff, 0xc4, 0x2e), 4));
    // Eight rays from 16 to 22 units out, drawn before the 12-unit sun disc and its white outline.
    for (int i = 0; i < 8; ++i) {
        const qreal a = qDegreesToRadians(45.0 * i + 22.5);
        const QPointF dir(qCos(a), qSin(a));
        p.drawLine(sun + dir * 16, sun + dir * 22);
    }
    p.setPen(QPen(QColor(255, 255, 255, 240), 3));
    p.setBrush(QColor(0xff, 0xc4, 0x2e));
    p.drawEllipse(sun, 12, 12);
}

void appIconClose(QPainter& p)
{
    // The globe with a red close disc over its lower right.
    globe(p);
    p.setPen(QPen(QColor(255, 255, 255, 240), 3));
    p.setBrush(Red.fill);
    p.drawEllipse(QPointF(78, 78), 18, 18);
    glyphCross(p, Ink { Qt::white, Red.fill }, 8, QPointF(78, 78), 6);
}

// Pixel-coordinate images below.

void showVButton(QPainter& p)
{
    // Pixel coordinates for the 40 x 64 image; a radius of 18.5, half the 37-unit width, makes the
    // ends fully round.
    const QRectF pill(1.5, 1.5, 37, 61);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 235));
    p.drawRoundedRect(pill, 18.5, 18.5);
    p.setPen(QPen(Blue.edge, 2));
    p.setBrush(Blue.fill);
    p.drawRoundedRect(pill.adjusted(2.5, 2.5, -2.5, -2.5), 16, 16);
    p.setPen(strokePen(Qt::white, 4));
    // A plus above, a minus below and a faint line between them.
    p.drawLine(QPointF(13, 20), QPointF(27, 20));
    p.drawLine(QPointF(20, 13), QPointF(20, 27));
    p.drawLine(QPointF(13, 44), QPointF(27, 44));
    p.setPen(strokePen(QColor(255, 255, 255, 120), 1.5));
    p.drawLine(QPointF(12, 32), QPointF(28, 32));
}

void zoomGroove(QPainter& p)
{
    // Pixel coordinates for the 60 x 320 image: a dark translucent track, a plus at the top and a
    // minus at the bottom.
    const QRectF track(17, 3, 26, 314);
    p.setPen(QPen(QColor(255, 255, 255, 220), 2.5));
    p.setBrush(QColor(0x10, 0x1c, 0x2c, 165));
    p.drawRoundedRect(track, 13, 13);
    p.setPen(strokePen(Qt::white, 3));
    p.drawLine(QPointF(24, 20), QPointF(36, 20));
    p.drawLine(QPointF(30, 14), QPointF(30, 26));
    p.drawLine(QPointF(24, 300), QPointF(36, 300));
    // Ticks at each 50 % step of the slider's range.
    p.setPen(strokePen(QColor(255, 255, 255, 150), 2));
    // Five ticks 57.5 px apart, from y 45 to 275.
    for (int i = 0; i < 5; ++i) {
        const qreal y = 45 + i * (230.0 / 4);
        p.drawLine(QPointF(25, y), QPointF(35, y));
    }
}

void sliderHandle(QPainter& p)
{
    // Pixel coordinates for the 60 x 40 image: a white-rimmed blue body with three grip lines.
    const QRectF body(2, 4, 56, 32);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 240));
    p.drawRoundedRect(body, 12, 12);
    p.setPen(QPen(Blue.edge, 2));
    p.setBrush(Blue.fill);
    p.drawRoundedRect(body.adjusted(2.5, 2.5, -2.5, -2.5), 10, 10);
    p.setPen(strokePen(Qt::white, 2.5));
    for (qreal y : { 14.0, 20.0, 26.0 })
        p.drawLine(QPointF(21, y), QPointF(39, y));
}

void velkoLogo(QPainter& p)
{
    // Unit-box globe scaled by 0.44, so it fills 44 px from (2, 2) in the 48 px high image.
    p.save();
    p.translate(2, 2);
    p.scale(0.44, 0.44);
    globe(p);
    p.restore();
    QFont font = dejaVu(31);
    QPainterPath text;
    text.addText(0, 0, font, QStringLiteral("Lumora"));
    // Fit the word into the space right of the globe whatever the font's metrics.
    const QRectF bounds = text.boundingRect();
    // Only shrinks, e.g. a word 120 px wide is scaled by 0.85; a narrower word keeps its size.
    const qreal fit = qMin(1.0, 102.0 / bounds.width());
    text = QTransform::fromScale(fit, fit).map(text);
    const QRectF fitted = text.boundingRect();
    // Left edge at x 53, vertical centre at y 24, half of the image height.
    text.translate(QPointF(53, 24) - QPointF(fitted.left(), fitted.center().y()));
    // The white outline goes first and the fill covers its inner half, leaving a light rim around
    // the letters.
    p.setPen(QPen(QColor(255, 255, 255, 230), 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(text);
    fillPath(p, text, Blue.edge);
}

void folderIcon(QPainter& p, bool open)
{
    // List icons: coloured glyphs with a dark edge, no badge.
    const QRectF r(2, 5, 28, 23);
    // Pixel coordinates for 32 px list icons. The open folder has a darker back and a skewed front
    // flap; the closed one has a light highlight line.
    p.setPen(QPen(Amber.edge, 1.5));
    p.setBrush(open ? Amber.fill.darker(115) : Amber.fill);
    p.drawPath(folderPath(r));
    if (open) {
        p.setBrush(Amber.fill);
        p.drawPolygon(QPolygonF(
            QVector<QPointF> { QPointF(6, 13), QPointF(31, 13), QPointF(27, 28), QPointF(2, 28) }));
    } else {
        p.setPen(QPen(QColor(255, 255, 255, 150), 1.2));
        p.drawLine(QPointF(4, 11.5), QPointF(28, 11.5));
    }
}

void bookmarkListIcon(QPainter& p)
{
    // A blue ribbon with a dark edge, in pixel coordinates.
    p.setPen(QPen(Blue.edge, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Blue.fill);
    p.drawPolygon(ribbon(8.5, 3, 15, 26));
}

void homepageIcon(QPainter& p)
{
    // 16 px: body and door on whole pixels so they stay crisp.
    p.setRenderHint(QPainter::Antialiasing, false);
    // Antialiasing is switched back on only for the roof.
    p.fillRect(QRect(3, 8, 10, 7), Blue.fill);
    p.fillRect(QRect(7, 10, 2, 5), Qt::white);
    p.setRenderHint(QPainter::Antialiasing, true);
    polygon(p, { QPointF(0.5, 8.5), QPointF(8, 1), QPointF(15.5, 8.5) }, Blue.edge);
}

void faviconIcon(QPainter& p)
{
    // Antialiasing is off so the 1 px page outline, folded corner and text lines sit on whole
    // pixels; the last text line is shorter.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor(0x6b, 0x70, 0x75));
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygon(QVector<QPoint> { QPoint(2, 0), QPoint(9, 0), QPoint(13, 4),
                                             QPoint(13, 15), QPoint(2, 15) }));
    p.drawPolyline(QPolygon(QVector<QPoint> { QPoint(9, 0), QPoint(9, 4), QPoint(13, 4) }));
    p.setPen(Blue.fill);
    for (int y : { 7, 9, 11, 13 })
        p.drawLine(4, y, y == 13 ? 8 : 11, y);
    p.setPen(Blue.fill);
    p.drawLine(4, 5, 7, 5);
}

// One output file: its path relative to the output directory, its pixel size and the routine that
// paints it.
struct Image {
    QString name;
    QSize size;
    std::function<void(QPainter&)> paint;
    bool unitBox; // drawn in the 100 x 100 unit box
};

// The list order sets both the --list output and the layout of the contact sheet.
std::vector<Image> images()
{
    using namespace std::placeholders;
    // These helpers bind the extra arguments so the parameterised glyphs fit the Glyph and painter
    // signatures.
    auto arrow = [](bool right) {
        return [right](QPainter& p, const Ink& ink) { glyphArrow(p, ink, right); };
    };
    auto device = [](bool landscape) {
        return [landscape](QPainter& p, const Ink& ink) { glyphDevice(p, ink, landscape); };
    };
    auto cross = [](QPainter& p, const Ink& ink) { glyphCross(p, ink); };
    auto progress
        = [](int quarters) { return [quarters](QPainter& p) { progressStop(p, quarters); }; };
    // Every size passed with unitBox true is square, so the unit box scales equally on both axes.
    const QSize nav(64, 64), bar(60, 60), dialog(48, 48), list(32, 32), tiny(16, 16);

    return {
        { "back.png", nav, badgeIcon(Blue, arrow(false)), true },
        { "back_dimmed.png", nav, dimmedIcon(arrow(false)), true },
        { "forward.png", nav, badgeIcon(Blue, arrow(true)), true },
        { "forward_dimmed.png", nav, dimmedIcon(arrow(true)), true },
        { "home.png", nav, badgeIcon(Blue, glyphHome), true },
        { "rss.png", nav, badgeIcon(Orange, glyphRss), true },
        { "bookmarks.png", nav, badgeIcon(Blue, glyphBookmarks), true },
        { "addbookmark.png", nav, badgeIcon(Blue, glyphAddBookmark), true },
        { "settings.png", nav, badgeIcon(Blue, glyphGear), true },
        { "help.png", nav, badgeIcon(Blue, glyphQuestion), true },
        { "close.png", nav, badgeIcon(Red, cross), true },
        { "portrait.png", nav, badgeIcon(Blue, device(false)), true },
        { "landscape.png", nav, badgeIcon(Blue, device(true)), true },
        { "showbutton.png", nav, badgeIcon(Blue, glyphMenu), true },
        { "showvbutton.png", QSize(40, 64), showVButton, false },
        { "reload.png", bar, badgeIcon(Blue, glyphReload), true },
        { "icon_go_73.png", bar, badgeIcon(Green, arrow(true)), true },
        { "alternate_stop.png", bar, progress(0), true },
        { "progress_1.png", bar, progress(1), true },
        { "progress_2.png", bar, progress(2), true },
        { "progress_3.png", bar, progress(3), true },
        { "progress_4.png", bar, progress(4), true },
        { "zoom.png", QSize(60, 320), zoomGroove, false },
        { "slider.png", QSize(60, 40), sliderHandle, false },
        { "folder.png", list, [](QPainter& p) { folderIcon(p, true); }, false },
        { "folder_close.png", list, [](QPainter& p) { folderIcon(p, false); }, false },
        { "bookmark_list_favicon.png", list, bookmarkListIcon, false },
        { "icon_ok.png", dialog, badgeIcon(Green, glyphCheck), true },
        { "icon_back.png", dialog, badgeIcon(Blue, arrow(false)), true },
        { "icon_delete.png", dialog, badgeIcon(Red, glyphBin), true },
        { "icon_edit.png", dialog, badgeIcon(Blue, glyphPencil), true },
        { "icon_folderplus.png", dialog, badgeIcon(Blue, glyphFolderPlus), true },
        { "icon_homeplus.png", dialog, badgeIcon(Blue, glyphHomePlus), true },
        { "icon_import.png", dialog, badgeIcon(Blue, glyphImport), true },
        { "icon_multiwindow.png", dialog, badgeIcon(Blue, glyphWindows), true },
        { "icon_pwdcrypt.png", dialog, badgeIcon(Blue, glyphPadlock), true },
        { "icon_rename_folder.png", dialog, badgeIcon(Blue, glyphRenameFolder), true },
        { "icon_tab_close.png", dialog, badgeIcon(Red, glyphTabClose), true },
        { "icon_settings_settings.png", dialog, badgeIcon(Blue, glyphGear), true },
        { "icon_settings_rss.png", dialog, badgeIcon(Orange, glyphRss), true },
        { "icon_settings_textmode.png", dialog, badgeIcon(Blue, glyphTextCursor), true },
        { "icon_settings_hand.png", dialog, badgeIcon(Blue, glyphHand), true },
        { "icon_settings_help.png", dialog, badgeIcon(Blue, glyphQuestion), true },
        { "icon_settings_exit.png", dialog, badgeIcon(Red, glyphPower), true },
        { "appicon.png", nav, globe, true },
        { "velko_logo.png", QSize(160, 48), velkoLogo, false },
        { "default/appicon_close.png", nav, appIconClose, true },
        { "default/homepage.png", tiny, homepageIcon, false },
        { "default/favicon.png", tiny, faviconIcon, false },
        { "default/stop.png", bar,
          [](QPainter& p) {
              octagon(p, 44);
              glyphCross(p, Ink { Qt::white, Red.fill }, 14, QPointF(50, 50), 10);
          },
          true },
    };
}

QImage render(const Image& image)
{
    // Transparent premultiplied ARGB, so areas left unpainted stay clear in the PNG.
    QImage out(image.size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (image.unitBox)
        p.scale(image.size.width() / 100.0, image.size.height() / 100.0);
    image.paint(p);
    // Painting ends here, before the image is returned.
    p.end();
    return out;
}

// Every image on a white page strip and on a dark translucent bar strip, for reviewing the set.
QImage contactSheet(int zoom)
{
    const std::vector<Image> all = images();
    const int cell = 72 * zoom, perRow = 10;
    const int rows = int(all.size() + perRow - 1) / perRow;
    QImage sheet(perRow * cell, rows * cell * 2, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    // Nearest-neighbour, so enlarged pixels show as sharp blocks.
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (int half = 0; half < 2; ++half) {
        const int top = half * rows * cell;
        if (half == 1)
            p.fillRect(QRect(0, top, sheet.width(), rows * cell), QColor(0x20, 0x24, 0x2a));
        for (size_t i = 0; i < all.size(); ++i) {
            // Each image is rendered once per half.
            const QImage img = render(all[i]);
            QSize shown = img.size() * zoom;
            // Images too big for the cell shrink to fit, keeping their aspect, e.g. at zoom 2 the
            // 60 x 320 zoom groove becomes 120 x 640, then 26 x 140.
            if (shown.height() > cell - 4 || shown.width() > cell - 4)
                shown.scale(cell - 4, cell - 4, Qt::KeepAspectRatio);
            const QPoint origin(int(i % perRow) * cell, top + int(i / perRow) * cell);
            p.drawImage(
                QRect(origin + QPoint((cell - shown.width()) / 2, (cell - shown.height()) / 2),
                      shown),
                img);
        }
    }
    return sheet;
}

} // namespace

// --list must be the only argument, and --sheet takes exactly one file. Anything else must be one
// argument that does not start with "-", used as the output directory. Usage errors exit 2; write
// failures exit 1.
int main(int argc, char* argv[])
{
    // A QGuiApplication is needed before QFont and text outlines can be used.
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QTextStream out(stdout);
    QTextStream err(stderr);

    if (args == QStringList { QStringLiteral("--list") }) {
        for (const Image& image : images())
            out << image.name << '\n';
        return 0;
    }
    if (args.size() == 2 && args.first() == QLatin1String("--sheet"))
        return contactSheet(2).save(args.at(1), "PNG") ? 0 : 1;
    if (args.size() != 1 || args.first().startsWith(QLatin1Char('-'))) {
        err << "usage: iconpainter OUTPUT_DIR | --list | --sheet FILE.png\n";
        return 2;
    }

    const QDir dir(args.first());
    // mkpath creates the output directory together with its default subdirectory in one call.
    if (!dir.mkpath(QStringLiteral("default"))) {
        err << "iconpainter: cannot create " << dir.filePath(QStringLiteral("default")) << '\n';
        return 1;
    }
    int failures = 0;
    // A failed write is reported and counted, and the remaining images are still written.
    for (const Image& image : images()) {
        const QString path = dir.filePath(image.name);
        if (!render(image).save(path, "PNG")) {
            err << "iconpainter: cannot write " << path << '\n';
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
