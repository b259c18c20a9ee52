#include "UConverter_Drawing.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// Below this size the texts are too small to read on the window or the page.
constexpr int Least_Pixel_Size = 6;

struct TMetrics
{
    QFont Plain;
    QFont Bold;
    double Line;
    double Pad;
    const QPaintDevice *Device;
};

TMetrics Metrics_At(const QFont &font, int pixelSize, const QPaintDevice *device)
{
    TMetrics m{font, font, 0, 0, device};
    m.Plain.setPixelSize(pixelSize);
    m.Plain.setBold(false);
    m.Bold.setPixelSize(pixelSize);
    m.Bold.setBold(true);
    m.Line = std::max(Device_Metrics(m.Plain, device).height(), Device_Metrics(m.Bold, device).height());
    m.Pad = m.Line * 0.5;
    return m;
}

double Widest(const TMetrics &m, const QString &title, const QStringList &lines)
{
    double width = Text_Width(m.Bold, title, m.Device);
    for (const QString &line : lines)
        width = std::max(width, Text_Width(m.Plain, line, m.Device));
    return width;
}

QSizeF Box_Size(const TMetrics &m, const TDrawn_Port &port)
{
    return {Widest(m, port.Title, port.Lines) + 2 * m.Pad, (1 + port.Lines.size()) * m.Line + 2 * m.Pad};
}

// The title and the lines of a box (or the body), one under the other from top.
void Add_Texts(TDrawing_Layout &layout, const TMetrics &m, const QRectF &box, double top, const QString &title,
               const QStringList &lines, bool body)
{
    QRectF row(box.left() + m.Pad, top, box.width() - 2 * m.Pad, m.Line);
    layout.Texts.append({row, title, m.Bold, body});
    for (const QString &line : lines) {
        row.translate(0, m.Line);
        layout.Texts.append({row, line, m.Plain, body});
    }
}

// The layout at one font size, centred in area; needed and neededHeight receive the room it takes.
TDrawing_Layout Layout_At(const TConverter_Drawing &drawing, const QRectF &area, const TMetrics &m, double &needed,
                          double &neededHeight)
{
    TDrawing_Layout layout;
    layout.Area = area;
    QList<QSizeF> serial;
    double leftWidth = 0, leftHeight = 0;
    const double gap = m.Line * 0.8;
    for (const TDrawn_Port &port : drawing.Serial) {
        serial.append(Box_Size(m, port));
        leftWidth = std::max(leftWidth, serial.last().width());
        leftHeight += serial.last().height();
    }
    leftHeight += gap * std::max<qsizetype>(0, serial.size() - 1);
    const std::optional<QSizeF> ethernet =
        drawing.Ethernet ? std::optional<QSizeF>(Box_Size(m, *drawing.Ethernet)) : std::nullopt;
    const double connector = m.Line * 0.9;
    const double bodyWidth = Widest(m, drawing.Device, drawing.Body_Lines) + 2 * m.Pad + 2 * connector;
    const double bodyHeight = std::max({leftHeight + 2 * m.Pad, ethernet ? ethernet->height() + 2 * m.Pad : 0.0,
                                        (1 + drawing.Body_Lines.size()) * m.Line + 2 * m.Pad + 2 * m.Line});
    const double lead = std::max(m.Line * 2, 12.0);
    needed = leftWidth + lead + bodyWidth + (ethernet ? lead + ethernet->width() : 0);
    neededHeight = bodyHeight;

    const double left = area.left() + std::max(0.0, (area.width() - needed) / 2);
    const double top = area.top() + std::max(0.0, (area.height() - bodyHeight) / 2);
    layout.Body = QRectF(left + leftWidth + lead, top, bodyWidth, bodyHeight);
    Add_Texts(layout, m, layout.Body, layout.Body.top() + m.Pad, drawing.Device, drawing.Body_Lines, true);
    for (TDrawn_Text &text : layout.Texts)
        text.Box.adjust(connector, 0, -connector, 0);

    double y = top + (bodyHeight - leftHeight) / 2;
    for (qsizetype i = 0; i < serial.size(); ++i) {
        const QRectF box(left, y, leftWidth, serial[i].height());
        layout.Boxes.append(box);
        Add_Texts(layout, m, box, box.top() + m.Pad, drawing.Serial[i].Title, drawing.Serial[i].Lines, false);
        const QRectF plug(layout.Body.left() - connector / 2, box.center().y() - connector * 0.9, connector,
                          connector * 1.8);
        layout.Serial_Connectors.append(plug);
        layout.Leads.append(QLineF(box.right(), box.center().y(), plug.left(), box.center().y()));
        y += serial[i].height() + gap;
    }
    if (ethernet) {
        const QRectF box(layout.Body.right() + lead, top + (bodyHeight - ethernet->height()) / 2, ethernet->width(),
                         ethernet->height());
        layout.Boxes.append(box);
        Add_Texts(layout, m, box, box.top() + m.Pad, drawing.Ethernet->Title, drawing.Ethernet->Lines, false);
        const QRectF jack(layout.Body.right() - connector * 0.6, box.center().y() - connector * 0.6, connector * 1.2,
                          connector * 1.2);
        layout.Ethernet_Jack = jack;
        layout.Leads.append(QLineF(jack.right(), box.center().y(), box.left(), box.center().y()));
    }
    return layout;
}

} // namespace

QFontMetricsF Device_Metrics(const QFont &font, const QPaintDevice *device)
{
    // QFontMetricsF takes a device that is not const, and only reads it.
    return device ? QFontMetricsF(font, const_cast<QPaintDevice *>(device)) : QFontMetricsF(font);
}

double Text_Width(const QFont &font, const QString &text, const QPaintDevice *device)
{
    return Device_Metrics(font, device).horizontalAdvance(text) * 1.01 + 1;
}

TDrawing_Colours Page_Drawing_Colours()
{
    return {QColor(0xEE, 0xEE, 0xEE), Qt::black, Qt::white, Qt::black, QColor(0x40, 0x40, 0x40)};
}

TDrawing_Layout Layout_Converter(const TConverter_Drawing &drawing, const QRectF &area, const QFont &font,
                                 const QPaintDevice *device)
{
    const int largest = std::max(Least_Pixel_Size, font.pixelSize() > 0 ? font.pixelSize() : 11);
    double needed = 0, neededHeight = 0;
    for (int size = largest; size >= Least_Pixel_Size; --size) {
        TDrawing_Layout layout = Layout_At(drawing, area, Metrics_At(font, size, device), needed, neededHeight);
        if (needed <= area.width() && neededHeight <= area.height())
            return layout;
    }
    // Not even the least size fits: laid out at the least size in the room it takes, then shrunk into area.
    const TMetrics least = Metrics_At(font, Least_Pixel_Size, device);
    Layout_At(drawing, area, least, needed, neededHeight);
    TDrawing_Layout layout = Layout_At(drawing, QRectF(0, 0, needed, neededHeight), least, needed, neededHeight);
    const double scale = std::min(area.width() / needed, area.height() / neededHeight);
    layout.Fit.translate(area.left() + (area.width() - needed * scale) / 2,
                         area.top() + (area.height() - neededHeight * scale) / 2);
    layout.Fit.scale(scale, scale);
    layout.Area = area;
    layout.Fits = false;
    return layout;
}

void Paint_Converter(QPainter &painter, const TDrawing_Layout &layout, const TDrawing_Colours &colours)
{
    painter.save();
    painter.setTransform(layout.Fit, true);
    painter.setRenderHint(QPainter::Antialiasing);
    const double line = layout.Texts.isEmpty() ? 10 : layout.Texts.first().Box.height();
    QPen edge(colours.Edge, std::max(1.0, line / 10));
    painter.setPen(edge);
    for (const QLineF &lead : layout.Leads)
        painter.drawLine(lead);
    painter.setBrush(colours.Body);
    painter.drawRoundedRect(layout.Body, line * 0.5, line * 0.5);
    painter.setBrush(colours.Box);
    for (const QRectF &box : layout.Boxes)
        painter.drawRoundedRect(box, line * 0.3, line * 0.3);
    // A serial connector: a D-shaped shell, wider outside the body, with two rows of pins.
    for (const QRectF &plug : layout.Serial_Connectors) {
        QPainterPath shell;
        shell.moveTo(plug.topLeft());
        shell.lineTo(plug.right(), plug.top() + plug.height() * 0.12);
        shell.lineTo(plug.right(), plug.bottom() - plug.height() * 0.12);
        shell.lineTo(plug.bottomLeft());
        shell.closeSubpath();
        painter.setBrush(colours.Box);
        painter.drawPath(shell);
        painter.setBrush(colours.Edge);
        const double pin = plug.width() * 0.16;
        for (int i = 0; i < 3; ++i)
            painter.drawEllipse(QPointF(plug.center().x(), plug.top() + plug.height() * (0.3 + 0.2 * i)), pin, pin);
    }
    // The Ethernet jack: a square socket with the latch's notch.
    if (layout.Ethernet_Jack) {
        const QRectF &jack = *layout.Ethernet_Jack;
        painter.setBrush(colours.Box);
        painter.drawRect(jack);
        painter.setBrush(colours.Edge);
        painter.drawRect(QRectF(jack.center().x() - jack.width() * 0.2, jack.bottom() - jack.height() * 0.3,
                                jack.width() * 0.4, jack.height() * 0.3));
    }
    for (const TDrawn_Text &text : layout.Texts) {
        painter.setFont(text.Font);
        painter.setPen(text.Body ? colours.Body_Text : colours.Text);
        const Qt::Alignment align = (text.Body ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter;
        painter.drawText(text.Box, int(align), text.Text);
    }
    painter.restore();
}

void Draw_Converter(QPainter &painter, const QRectF &area, const TConverter_Drawing &drawing,
                    const TDrawing_Colours &colours, const QFont &font)
{
    Paint_Converter(painter, Layout_Converter(drawing, area, font, painter.device()), colours);
}
