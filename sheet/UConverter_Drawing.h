#pragma once

// The drawing of the converter, painted with QPainter so that the window and the page share it: the device's
// body with its name and offsets, a connector on its left edge for each serial port and an Ethernet jack on
// its right edge, each led to a box with the connection's settings. The layout is computed first, as a value,
// so that a test can check that every text lies inside its box.

#include "USheet.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QLineF>
#include <QList>
#include <QRectF>
#include <QTransform>

class QPaintDevice;
class QPainter;

struct TDrawing_Colours
{
    QColor Body;      // the device's body
    QColor Body_Text; // its name and offsets
    QColor Box;       // a connection's box
    QColor Text;      // its settings
    QColor Edge;      // outlines, leads and connectors
};

// Black on white with grey fills: the page's colours.
TDrawing_Colours Page_Drawing_Colours();

// One text of the drawing: where it is set, in which font.
struct TDrawn_Text
{
    QRectF Box;
    QString Text;
    QFont Font;
    bool Body = false; // on the body (Body_Text), else in a connection's box (Text)
};

struct TDrawing_Layout
{
    QRectF Area;
    QRectF Body;
    QList<QRectF> Serial_Connectors;
    std::optional<QRectF> Ethernet_Jack;
    QList<QRectF> Boxes;
    QList<QLineF> Leads;
    QList<TDrawn_Text> Texts;
    // Every text fits its box at a font size no smaller than the least; false when even the least size does
    // not fit area: the drawing is then laid out at the least size and Fit shrinks it into area.
    bool Fits = true;
    QTransform Fit;
};

// The drawing laid out in area: the largest font size from font's pixel size down to the least that lets every
// text fit, the whole centred in area. The texts are measured as device sets them (a page's resolution sets
// them wider than a screen), as the screen when it is nullptr.
TDrawing_Layout Layout_Converter(const TConverter_Drawing &drawing, const QRectF &area, const QFont &font,
                                 const QPaintDevice *device = nullptr);
void Paint_Converter(QPainter &painter, const TDrawing_Layout &layout, const TDrawing_Colours &colours);
// Layout_Converter on the painter's device, then Paint_Converter.
void Draw_Converter(QPainter &painter, const QRectF &area, const TConverter_Drawing &drawing,
                    const TDrawing_Colours &colours, const QFont &font);

// The metrics of font as device sets it (the screen's when nullptr).
QFontMetricsF Device_Metrics(const QFont &font, const QPaintDevice *device);
// The room a text takes in font on device, with a little to spare.
double Text_Width(const QFont &font, const QString &text, const QPaintDevice *device = nullptr);
