/*
 * Draws the application icon from one geometry, either as a raster image or as an SVG document: a
 * square tile with rounded corners, shaded from a lighter green at the top to the base green at
 * the bottom, with the detailed mark in white centred on it. All sizes are laid out on a 512 unit
 * canvas. image() scales the painter from that canvas to the pixel size it is asked for. svg()
 * writes the canvas coordinates as they are and turns the mark's outline into SVG path data.
 * icon() collects the raster sizes into a QIcon.
 */
#include "AppIcon.h"

#include "OrvellaMark.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// The design canvas, and in it the tile and the mark in the welcome sheet's proportions: a
// 106 point tile with corners of 25 points around a 58 by 64 point mark.
constexpr double canvas = 512;
constexpr double tileSize = 416;
// Converts welcome-sheet points to canvas units: 416 / 106 is about 3.92, so the 25 point corners
// become about 98 units and the mark about 228 by 251.
constexpr double tileScale = tileSize / 106;
// Centred on the canvas, which leaves (512 − 416) / 2 = 48 units of transparent margin on every
// side.
const QRectF tile((canvas - tileSize) / 2, (canvas - tileSize) / 2, tileSize, tileSize);
constexpr double cornerRadius = 25 * tileScale;
const QSizeF markSize(58 * tileScale, 64 * tileScale);

QColor green()
{
    return QColor::fromRgbF(0.06f, 0.55f, 0.47f);
}

QColor lightGreen()
{
    // Gives the top of the gradient: the base green made 25% brighter.
    return green().lighter(125);
}

QRectF markFrame()
{
    QRectF frame(QPointF(), markSize);
    frame.moveCenter(tile.center());
    return frame;
}

QString number(double value)
{
    // Always written with a dot and two decimals and never in exponent form, so each number is
    // valid SVG.
    return QString::number(value, 'f', 2);
}

/// The SVG path data of `path`: its moves, lines and cubic curves.
QString pathData(const QPainterPath &path)
{
    QString data;
    for (int index = 0; index < path.elementCount(); ++index) {
        const QPainterPath::Element element = path.elementAt(index);
        const QString point = number(element.x) + u' ' + number(element.y);
        switch (element.type) {
        case QPainterPath::MoveToElement:
            data += u'M' + point;
            break;
        case QPainterPath::LineToElement:
            data += u'L' + point;
            break;
        case QPainterPath::CurveToElement:
            data += u'C' + point;
            break;
        // QPainterPath stores quadratic curves as cubics, so each curve is a CurveToElement
        // followed by two data elements. Together they make "C x1 y1 x2 y2 x y".
        case QPainterPath::CurveToDataElement:
            data += u' ' + point;
            break;
        }
    }
    return data;
}

} // namespace

namespace AppIcon {

QImage image(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // For example, a size of 64 gives a factor of 0.125, so the tile is drawn 52 pixels wide, 6
    // pixels from each edge.
    painter.scale(size / canvas, size / canvas);
    QLinearGradient gradient(tile.topLeft(), tile.bottomLeft());
    gradient.setColorAt(0, lightGreen());
    gradient.setColorAt(1, green());
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRoundedRect(tile, cornerRadius, cornerRadius);
    // Painted after the tile so that the white mark covers it.
    painter.fillPath(OrvellaMark::fittedPath(markFrame(), true), Qt::white);
    return image;
}

QByteArray svg()
{
    const QPainterPath mark = OrvellaMark::fittedPath(markFrame(), true);
    // Carries the path's fill rule over so that overlapping subpaths fill in SVG as they do in
    // QPainter.
    const QString fillRule = mark.fillRule() == Qt::WindingFill ? QStringLiteral("nonzero") : QStringLiteral("evenodd");
    // The first arg call fills %1 to %9 in one pass. The path data then fills %10, the only
    // placeholder left.
    const QString document =
        QStringLiteral(
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%1\" viewBox=\"0 0 %1 %1\">\n"
            "  <defs>\n"
            "    <linearGradient id=\"tile\" x1=\"0\" y1=\"%2\" x2=\"0\" y2=\"%3\" gradientUnits=\"userSpaceOnUse\">\n"
            "      <stop offset=\"0\" stop-color=\"%4\"/>\n"
            "      <stop offset=\"1\" stop-color=\"%5\"/>\n"
            "    </linearGradient>\n"
            "  </defs>\n"
            "  <rect x=\"%6\" y=\"%6\" width=\"%7\" height=\"%7\" rx=\"%8\" fill=\"url(#tile)\"/>\n"
            "  <path fill=\"#ffffff\" fill-rule=\"%9\" d=\"%10\"/>\n"
            "</svg>\n")
            .arg(number(canvas), number(tile.top()), number(tile.bottom()), lightGreen().name(), green().name(),
                 number(tile.left()), number(tile.width()), number(cornerRadius), fillRule)
            .arg(pathData(mark));
    return document.toUtf8();
}

QIcon icon()
{
    QIcon icon;
    for (const int size : themeSizes) {
        // Only sizes up to 256 go into the window icon. The 512 picture is written only as a theme
        // file.
        if (size <= 256)
            icon.addPixmap(QPixmap::fromImage(image(size)));
    }
    return icon;
}

} // namespace AppIcon
