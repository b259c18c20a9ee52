#include "USheet_Page.h"

#include "UConverter_Drawing.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>

namespace {

// Points: the page's unit (the painter is scaled to it).
constexpr double Margin = 40;
constexpr double Resolution = 720;
constexpr double Points_Per_Inch = 72;
constexpr int Title_Size = 16;
constexpr int Heading_Size = 10;
constexpr int Text_Size = 8;
constexpr double Drawing_Height = 170;
constexpr double Block_Gap = 16;
constexpr double Cell_Pad = 4;
const QColor Warning_Colour(0xB0, 0x00, 0x20);
const QColor Rule_Colour(0x80, 0x80, 0x80);

QPageSize Page_Size_Of(TPage_Size page)
{
    return QPageSize(page == TPage_Size::Letter ? QPageSize::Letter : QPageSize::A4);
}

// Lays the sheet out from the top of its first page, measuring the texts as writer sets them; with a painter
// on writer it paints as well, else it only counts the pages.
class TPage_Flow
{
public:
    TPage_Flow(const TSheet &sheet, QPdfWriter &writer, QPainter *painter, int pages)
        : Sheet(sheet), Writer(writer), Painter(painter), Pages(pages)
    {
        const QSizeF size = Page_Size_Of(sheet.Page).size(QPageSize::Point);
        Width = size.width() - 2 * Margin;
        Bottom = size.height() - Margin;
    }

    int Run()
    {
        Start_Page();
        Text_Line(Sheet.Title, Sheet_Font(Title_Size, true));
        Y += 4;
        for (const auto &[label, value] : Sheet.Facts)
            Text_Line(label + QStringLiteral(": ") + value, Sheet_Font(Text_Size + 1));
        Rule();
        if (Sheet.Drawing) {
            Room_For(Drawing_Height);
            if (Painter)
                Draw_Converter(*Painter, QRectF(Margin, Y, Width, Drawing_Height), *Sheet.Drawing,
                               Page_Drawing_Colours(), Sheet_Font(Text_Size + 1));
            // (Draw_Converter measures on the painter's device: the same writer.)
            Y += Drawing_Height + 6;
        }
        for (const TSheet_Section &section : Sheet.Sections)
            Section(section);
        Footer();
        return Page;
    }

private:
    void Start_Page()
    {
        ++Page;
        Y = Margin;
    }

    void Footer()
    {
        if (!Painter || Sheet.Page_Number.isEmpty())
            return;
        const QFont font = Sheet_Font(Text_Size - 1);
        Painter->setFont(font);
        Painter->setPen(Rule_Colour);
        Painter->drawText(QRectF(Margin, Bottom + 8, Width, Metrics(font).height()), Qt::AlignRight | Qt::AlignVCenter,
                          Sheet.Page_Number.arg(Page).arg(Pages));
    }

    // A new page unless height fits under Y.
    void Room_For(double height)
    {
        if (Y + height <= Bottom)
            return;
        Footer();
        if (Painter)
            Writer.newPage();
        Start_Page();
    }

    void Text_Line(const QString &text, const QFont &font, const QColor &colour = Qt::black)
    {
        const QFontMetricsF metrics = Metrics(font);
        const QRectF box(Margin, Y, Width, 0);
        const QRectF needed = metrics.boundingRect(box, Qt::TextWordWrap, text);
        Room_For(needed.height());
        if (Painter) {
            Painter->setFont(font);
            Painter->setPen(colour);
            Painter->drawText(QRectF(Margin, Y, Width, needed.height()), Qt::TextWordWrap, text);
        }
        Y += needed.height();
    }

    void Rule()
    {
        Y += 4;
        if (Painter) {
            Painter->setPen(QPen(Rule_Colour, 0.5));
            Painter->drawLine(QPointF(Margin, Y), QPointF(Margin + Width, Y));
        }
        Y += 6;
    }

    void Section(const TSheet_Section &section)
    {
        Y += 6;
        // A heading never stands alone at the foot of a page.
        Room_For(Metrics(Sheet_Font(Heading_Size, true)).height() + 2 * Metrics(Sheet_Font(Text_Size)).height());
        if (!section.Heading.isEmpty())
            Text_Line(section.Heading, Sheet_Font(Heading_Size, true));
        if (!section.Note.isEmpty())
            Text_Line(section.Note, Sheet_Font(Text_Size + 1, section.Warning),
                      section.Warning ? Warning_Colour : QColor(Qt::black));
        if (!section.Table.Rows.isEmpty())
            Table(section.Table);
    }

    // The widths of the columns of rows: each column its widest text, narrowed in proportion to fit width.
    QList<double> Column_Widths(const TSheet_Table &table, const QList<QStringList> &rows, double width) const
    {
        const QFont plain = Sheet_Font(Text_Size);
        const QFont bold = Sheet_Font(Text_Size, true);
        qsizetype columns = table.Header.size();
        for (const QStringList &row : rows)
            columns = std::max(columns, row.size());
        QList<double> widths(columns, 0);
        for (qsizetype c = 0; c < table.Header.size(); ++c)
            widths[c] = Text_Width(bold, table.Header[c], &Writer) + 2 * Cell_Pad;
        for (const QStringList &row : rows) {
            if (row.size() == 1)
                continue;
            for (qsizetype c = 0; c < row.size(); ++c)
                widths[c] = std::max(widths[c], Text_Width(plain, row[c], &Writer) + 2 * Cell_Pad);
        }
        double total = 0;
        for (double w : widths)
            total += w;
        // Room left over goes to the last column; too little narrows them all.
        if (total < width && !widths.isEmpty())
            widths.last() += width - total;
        else if (total > width)
            for (double &w : widths)
                w *= width / total;
        return widths;
    }

    void Cell(const QRectF &box, const QString &text, const QFont &font)
    {
        if (!Painter)
            return;
        Painter->setFont(font);
        Painter->setPen(Qt::black);
        const QRectF inner = box.adjusted(Cell_Pad, 0, -Cell_Pad, 0);
        Painter->drawText(inner, Qt::AlignLeft | Qt::AlignVCenter,
                          Metrics(font).elidedText(text, Qt::ElideMiddle, inner.width()));
    }

    // Rows from first to last (not included) as one block at left.
    void Block(const TSheet_Table &table, const QList<QStringList> &rows, double left, double width, double top)
    {
        const QFont plain = Sheet_Font(Text_Size);
        const QFont bold = Sheet_Font(Text_Size, true);
        const double height = Metrics(plain).height() * 1.3;
        const QList<double> widths = Column_Widths(table, rows, width);
        double y = top;
        const auto row_line = [&](const QStringList &cells, const QFont &font) {
            double x = left;
            if (cells.size() == 1) {
                Cell(QRectF(x, y, width, height), cells[0], bold);
            } else {
                for (qsizetype c = 0; c < cells.size(); ++c) {
                    Cell(QRectF(x, y, widths[c], height), cells[c], font);
                    x += widths[c];
                }
            }
            y += height;
            if (Painter) {
                Painter->setPen(QPen(Rule_Colour, 0.3));
                Painter->drawLine(QPointF(left, y), QPointF(left + width, y));
            }
        };
        if (!table.Header.isEmpty())
            row_line(table.Header, bold);
        for (const QStringList &row : rows) {
            if (y + height > Bottom) {
                Y = y;
                Room_For(Bottom);
                y = Y;
                if (!table.Header.isEmpty())
                    row_line(table.Header, bold);
            }
            row_line(row, plain);
        }
        Y = std::max(Y, y);
    }

    void Table(const TSheet_Table &table)
    {
        Y += 2;
        if (table.Blocks < 2 || table.Rows.size() < 4) {
            Block(table, table.Rows, Margin, Width, Y);
            return;
        }
        // Two blocks side by side, parted at the heading row nearest the middle.
        qsizetype split = table.Rows.size() / 2;
        qsizetype best = -1;
        for (qsizetype i = 1; i < table.Rows.size(); ++i) {
            if (table.Rows[i].size() == 1 && (best < 0 || std::abs(i - split) < std::abs(best - split)))
                best = i;
        }
        if (best > 0)
            split = best;
        const double half = (Width - Block_Gap) / 2;
        const qsizetype rows = std::max(split, table.Rows.size() - split) + (table.Header.isEmpty() ? 0 : 1);
        Room_For(rows * Metrics(Sheet_Font(Text_Size)).height() * 1.3);
        const double start = Y;
        Block(table, table.Rows.mid(0, split), Margin, half, start);
        const double end = Y;
        Y = start;
        Block(table, table.Rows.mid(split), Margin + half + Block_Gap, half, start);
        Y = std::max(Y, end);
    }

    const TSheet &Sheet;
    QFontMetricsF Metrics(const QFont &font) const { return Device_Metrics(font, &Writer); }

    QPdfWriter &Writer;
    QPainter *Painter;
    int Pages;
    int Page = 0;
    double Width = 0;
    double Bottom = 0;
    double Y = 0;
};

} // namespace

QFont Sheet_Font(int pixelSize, bool bold)
{
    QFont font(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    font.setFamilies({QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans"), font.family()});
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    // Any letter spacing turns ligatures off: "ffi" stays three letters for a reader that copies or searches
    // the page's text.
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.05);
    return font;
}

namespace {

// A writer of sheet's paper at the page's resolution, writing into buffer.
void Set_Up_Writer(QPdfWriter &writer, const TSheet &sheet)
{
    writer.setPageLayout(QPageLayout(Page_Size_Of(sheet.Page), QPageLayout::Portrait, QMarginsF()));
    writer.setResolution(int(Resolution));
    writer.setTitle(sheet.Title);
    writer.setCreator(QStringLiteral("Quillon"));
}

} // namespace

int Sheet_Page_Count(const TSheet &sheet)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    Set_Up_Writer(writer, sheet);
    return TPage_Flow(sheet, writer, nullptr, 0).Run();
}

QByteArray Sheet_Pdf(const TSheet &sheet)
{
    const int pages = Sheet_Page_Count(sheet);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        Set_Up_Writer(writer, sheet);
        QPainter painter;
        if (!painter.begin(&writer))
            return {};
        painter.scale(Resolution / Points_Per_Inch, Resolution / Points_Per_Inch);
        TPage_Flow(sheet, writer, &painter, pages).Run();
        painter.end();
    }
    return bytes;
}
