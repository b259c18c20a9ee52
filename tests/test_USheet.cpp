// The commissioning sheet: the drawing's layout in every shipped language, what the drawing says of the
// images, and the page's flow over several pages.

#include "UConverter_Drawing.h"
#include "ULanguage.h"
#include "ULanguage_Shipped.h"
#include "ULook.h"
#include "UParGen_Fixture.h"
#include "UPdf_Text.h"
#include "USheet_Content.h"
#include "USheet_Page.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

struct TDrawn_Config
{
    const char *Name;
    int Device_Type;
    TKey_Texts Keys;
};

const TDrawn_Config Drawn_Configs[] = {
    {"serial only, Port 1 RS232", 0, {{u"Port_1_Port"_s, u"0"_s}}},
    {"serial only, Port 1 RS485", 0, {{u"Port_1_Port"_s, u"1"_s}, {u"Port_1_BroadCast"_s, u"1"_s}}},
    {"Ethernet with a gateway, Port 1 RS232",
     1,
     {{u"Port_1_Port"_s, u"0"_s}, {u"Ethernet_EN_GAT"_s, u"1"_s}, {u"Ethernet_GAT1"_s, u"192"_s}}},
    {"Ethernet, Port 1 RS485", 1, {{u"Port_1_Port"_s, u"1"_s}, {u"Opt_Off_Reg"_s, u"61535"_s}}},
};

void Use_Language(const QString &file)
{
    Load_Default_Language();
    if (file != u"English.lng")
        Apply_Language_Text(Decode_Language_Bytes(Shipped_Language_File(file)));
}

TConverter_Drawing Drawing_Of(int deviceType, const TKey_Texts &keys)
{
    return Converter_Drawing(Make_Config_Data_Bytes(Saved_ParGen(deviceType, keys), Lang), Lang);
}

// The pixels painted outside area when the drawing is drawn in it, on a picture with room around it.
int Pixels_Outside(const TConverter_Drawing &drawing, const QRectF &area, const QFont &font)
{
    const int margin = 40;
    QImage picture((area.size() + QSizeF(2 * margin, 2 * margin)).toSize(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    const QRectF placed(margin, margin, area.width(), area.height());
    Draw_Converter(painter, placed, drawing, Page_Drawing_Colours(), font);
    painter.end();
    int outside = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            // Antialiasing may touch the pixel beside the edge.
            if (qAlpha(picture.pixel(x, y)) != 0 && !placed.adjusted(-1, -1, 1, 1).contains(QPointF(x, y)))
                ++outside;
        }
    }
    return outside;
}

} // namespace

class Test_USheet : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { Load_Default_Language(); }

    void Every_text_of_the_drawing_stays_in_its_box_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("config");
        QTest::addColumn<QRectF>("area");
        QTest::addColumn<bool>("page");
        for (const QString &file : Shipped_Language_Files()) {
            if (!file.endsWith(u".lng"_s))
                continue;
            for (int c = 0; c < int(std::size(Drawn_Configs)); ++c) {
                const QString name = file.chopped(4) + u", "_s + QLatin1String(Drawn_Configs[c].Name);
                // The main window's place, and the page's (in points).
                QTest::newRow(qPrintable(name + u", window"_s)) << file << c << QRectF(10, 285, 674, 200) << false;
                QTest::newRow(qPrintable(name + u", page"_s)) << file << c << QRectF(40, 120, 515, 170) << true;
            }
        }
    }

    void Every_text_of_the_drawing_stays_in_its_box()
    {
        QFETCH(QString, language);
        QFETCH(int, config);
        QFETCH(QRectF, area);
        QFETCH(bool, page);
        Use_Language(language);
        const TDrawn_Config &shown = Drawn_Configs[config];
        const TConverter_Drawing drawing = Drawing_Of(shown.Device_Type, shown.Keys);
        const QFont font = page ? Sheet_Font(9) : Program_Font();
        // The page's texts measured as its writer sets them.
        QByteArray pdf;
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(720);
        const QPaintDevice *device = page ? &writer : nullptr;
        const TDrawing_Layout layout = Layout_Converter(drawing, area, font, device);
        QVERIFY(layout.Fits);
        QVERIFY(area.contains(layout.Body));
        for (const QRectF &box : layout.Boxes)
            QVERIFY(area.contains(box));
        QCOMPARE(layout.Ethernet_Jack.has_value(), shown.Device_Type == 1);
        QCOMPARE(layout.Boxes.size(), shown.Device_Type == 1 ? 3 : 2);
        for (const TDrawn_Text &text : layout.Texts) {
            const QFontMetricsF metrics = Device_Metrics(text.Font, device);
            const QString where = text.Text + u" in "_s + language;
            QVERIFY2(metrics.horizontalAdvance(text.Text) <= text.Box.width(), qPrintable(where));
            QVERIFY2(metrics.height() <= text.Box.height() + 0.01, qPrintable(where));
            const bool inside = text.Body ? layout.Body.contains(text.Box)
                                          : std::any_of(layout.Boxes.begin(), layout.Boxes.end(),
                                                        [&](const QRectF &box) { return box.contains(text.Box); });
            QVERIFY2(inside, qPrintable(where));
        }
        QCOMPARE(Pixels_Outside(drawing, area, font), 0);
    }

    void A_drawing_too_large_for_its_place_is_shrunk_into_it()
    {
        const TConverter_Drawing drawing = Drawing_Of(1, {});
        const QRectF cramped(0, 0, 180, 60);
        QVERIFY(!Layout_Converter(drawing, cramped, Program_Font()).Fits);
        QCOMPARE(Pixels_Outside(drawing, cramped, Program_Font()), 0);
    }

    void The_drawing_says_what_the_images_give_the_device_data()
    {
        QTest::addColumn<int>("deviceType");
        QTest::addColumn<TKey_Texts>("keys");
        QTest::addColumn<QString>("description");
        QTest::newRow("serial only, Port 1 RS232 at 4800 ODD")
            << 0
            << TKey_Texts{{u"Port_0_Baud"_s, u"3"_s},      {u"Port_0_Par"_s, u"1"_s},     {u"Port_0_DevID"_s, u"7"_s},
                          {u"Port_0_BroadCast"_s, u"1"_s}, {u"Port_1_Port"_s, u"0"_s},    {u"Port_1_Baud"_s, u"2"_s},
                          {u"Port_1_Par"_s, u"2"_s},       {u"Opt_Off_Reg"_s, u"40001"_s}}
            << u"Converter: Register offset 40001, Status offset 0. "
               "Port 0 (RS485): 9600 bit/s, 8 data bits, Parity EVEN, Device ID 7, Broadcast on. "
               "Port 1 (RS232): 4800 bit/s, 8 data bits, Parity ODD, Device ID 1, Broadcast off."_s;
        QTest::newRow("Ethernet with a gateway")
            << 1
            << TKey_Texts{{u"Ethernet_IP1"_s, u"10"_s}, {u"Ethernet_EN_GAT"_s, u"1"_s}, {u"Ethernet_GAT1"_s, u"10"_s}}
            << u"Ethernet: Address 10.168.0.10, Mask 255.255.255.0, Gateway 10.168.0.1."_s;
        QTest::newRow("Ethernet without a gateway")
            << 1 << TKey_Texts{} << u"Ethernet: Address 192.168.0.10, Mask 255.255.255.0, No gateway."_s;
        // What the device is given: a rate outside the list takes the default, as the image does.
        QTest::newRow("a rate outside the list")
            << 0 << TKey_Texts{{u"Port_0_Baud"_s, u"9"_s}} << u"Port 0 (RS485): 115200 bit/s"_s;
    }

    void The_drawing_says_what_the_images_give_the_device()
    {
        QFETCH(int, deviceType);
        QFETCH(TKey_Texts, keys);
        QFETCH(QString, description);
        Load_Default_Language();
        const QString said = Drawing_Description(Drawing_Of(deviceType, keys));
        QVERIFY2(said.contains(description), qPrintable(said));
        QCOMPARE(said.contains(u"Ethernet"_s), deviceType == 1);
    }

    void A_long_table_goes_on_over_numbered_pages()
    {
        QUILLON_NEED_POPPLER();
        QList<TFleet_Member> members;
        for (int i = 1; i <= 150; ++i) {
            TFleet_Member member;
            member.Name = u"Station %1"_s.arg(i);
            member.Ip = u"10.0.0.%1"_s.arg(i);
            member.Ending = i % 3 ? u"success"_s : u"failed"_s;
            member.Exit_Code = i % 3 ? 0 : 4;
            member.Duration_S = 12.5;
            members.append(member);
        }
        TFleet_Member last;
        last.Name = u"Station 151"_s;
        last.Port = u"ttyUSB0"_s;
        members.append(last);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"fleet.pdf"_s);
        Write_Fleet_Pdf(path, members, dir.path(), Sheet_Pdf);
        const int pages = Pdf_Pages(path);
        QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
        const QString text = Pdf_Text(path);
        for (const QString &words :
             {u"100 updated, 50 failed, 1 skipped, in 1875.0 s"_s, u"Station 1 10.0.0.1 success 0 12.5 s"_s,
              u"Station 3 10.0.0.3 exit code 4 4 12.5 s"_s, u"Station 151 ttyUSB0 skipped"_s,
              u"Page %1 of %1"_s.arg(pages)})
            QVERIFY2(text.contains(words), qPrintable(words));
        // The header stands on every page.
        QCOMPARE(text.count(u"Name Target Ending Exit code Duration"_s), pages);
    }
};

QTEST_MAIN(Test_USheet)
#include "test_USheet.moc"
