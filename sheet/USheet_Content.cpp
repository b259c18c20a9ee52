#include "USheet_Content.h"

#include "UAtomic_File.h"
#include "UFleet.h"
#include "UGround.h"
#include "UImage_Keys.h"
#include "UParGen_File.h"
#include "USent_Record.h"
#include "UWorkspace.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

namespace {

// The runs a sheet lists.
constexpr int Sheet_Runs = 10;

QString Number(const QLocale &locale, qint64 value)
{
    QLocale plain = locale;
    // Rates, IDs and offsets are read off the device's label and manual: no group separators.
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    return plain.toString(value);
}

// Seconds to a tenth, with the locale's decimal point.
QString Seconds(const QLocale &locale, double value)
{
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    return plain.toString(value, 'f', 1);
}

QString Parity_Text(uint8_t parity, TText_Source texts)
{
    return parity < Parity_Items.size() ? texts(1165 + parity) : QString::number(parity);
}

QString Yes_No(bool yes, TText_Source texts)
{
    return texts(yes ? 1168 : 1169);
}

// One serial port of the record: the channel its settings are kept in.
struct TShown_Serial
{
    QString Title;
    int Channel;
    uint8_t Device_Id;
    bool Broadcast;
};

QList<TShown_Serial> Serial_Ports(const TConfig_Bank &bank, TText_Source texts)
{
    const bool rs485 = bank.Port_Flags & Flag_Port_1_RS485;
    return {{texts(406), Channel_Port_0, bank.Dev_ID_Port_0, bool(bank.Port_Flags & Flag_Broadcast_Port_0)},
            {texts(654).arg(Port_1_Serial_Items.value(rs485 ? 1 : 0)),
             rs485 ? Channel_Port_1_RS485 : Channel_Port_1_RS232, bank.Dev_ID_Port_1,
             bool(bank.Port_Flags & Flag_Broadcast_Port_1)}};
}

QString Gateway_Text(const TConfig_Bank &bank, TText_Source texts)
{
    return Has_Gateway(bank) ? texts(663).arg(Dotted(bank.Eth_Gateway)) : texts(664);
}

QString Sha256_Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QString Shown_Time(const QLocale &locale, const QDateTime &time)
{
    return time.isValid() ? locale.toString(time.toLocalTime(), QLocale::ShortFormat) : QString();
}

// The settings as the settings dialog captions them, grouped by its categories.
TSheet_Table Settings_Table(const TConfig_Images &images, const QLocale &locale, TText_Source texts)
{
    const TConfig_Bank &bank = images.Bank;
    TSheet_Table table;
    table.Blocks = 2;
    table.Rows.append({texts(454)});
    table.Rows.append({texts(455), texts(1163 + (images.Device_Type == 1 ? 1 : 0))});
    const QList<TShown_Serial> ports = Serial_Ports(bank, texts);
    for (int p = 0; p < ports.size(); ++p) {
        const TShown_Serial &port = ports[p];
        table.Rows.append({p == 0 ? texts(406) : texts(415)});
        if (p == 1)
            table.Rows.append({texts(416), Port_1_Serial_Items.value(port.Channel == Channel_Port_1_RS485 ? 1 : 0)});
        table.Rows.append({texts(p == 0 ? 407 : 418), texts(655).arg(Number(locale, bank.Ser_Baud[port.Channel]))});
        table.Rows.append({texts(p == 0 ? 409 : 420), Parity_Text(bank.Ser_Parity[port.Channel], texts)});
        table.Rows.append({texts(p == 0 ? 411 : 422), Number(locale, port.Device_Id)});
        table.Rows.append({texts(p == 0 ? 413 : 424), Yes_No(port.Broadcast, texts)});
    }
    table.Rows.append({texts(426)});
    table.Rows.append({texts(427), Number(locale, bank.Offset_Registers)});
    table.Rows.append({texts(429), Number(locale, bank.Offset_Status)});
    if (images.Device_Type == 1) {
        table.Rows.append({texts(431)});
        table.Rows.append({texts(432), Dotted(bank.Eth_IP)});
        table.Rows.append({texts(437), Dotted(bank.Eth_Mask)});
        table.Rows.append({texts(442), Has_Gateway(bank) ? Dotted(bank.Eth_Gateway) : texts(664)});
    }
    return table;
}

TSheet_Section Images_Section(const TConfig_Images &images, const QLocale &locale, TText_Source texts)
{
    TSheet_Section section;
    section.Heading = texts(670);
    section.Table.Header = {texts(671), QStringLiteral("SHA-256"), texts(672)};
    section.Table.Rows.append(
        {QStringLiteral("bin/bank.bin"), Sha256_Hex(images.Param_Block), QStringLiteral("\u2013")});
    section.Table.Rows.append({QStringLiteral("bin/bankK.bin"), Sha256_Hex(images.Bank_Image),
                               QStringLiteral("%1 (0x%2)")
                                   .arg(Number(locale, images.Bank.Checksum))
                                   .arg(images.Bank.Checksum, 8, 16, QLatin1Char('0'))
                                   .toUpper()
                                   .replace(QStringLiteral("0X"), QStringLiteral("0x"))});
    return section;
}

TSheet_Section Runs_Section(const QString &confDir, const QLocale &locale, TText_Source texts)
{
    TSheet_Section section;
    section.Heading = texts(676);
    const QList<TSent_Run> runs = Read_Sent_Runs(confDir, Sheet_Runs);
    if (runs.isEmpty()) {
        section.Note = texts(678);
        return section;
    }
    section.Table.Header = {texts(1059), texts(1060), texts(1061), texts(1062), texts(677)};
    for (const TSent_Run &run : runs) {
        if (!run.Problem.isEmpty()) {
            section.Table.Rows.append({run.Id, QString(), QString(), texts(1063).arg(run.Problem), QString()});
            continue;
        }
        section.Table.Rows.append({Shown_Time(locale, run.Started), Escaped_Controls(run.Target),
                                   Run_Option_Text(run.Option, texts), Run_Ending_Text(run, texts),
                                   Yes_No(run.Read_Back, texts)});
    }
    return section;
}

QList<std::pair<QString, QString>> Date_And_Workspace(const QString &workspaceDir, const QDateTime &now,
                                                      const QLocale &locale, TText_Source texts)
{
    return {{texts(652), Shown_Time(locale, now)}, {texts(653), QDir::toNativeSeparators(workspaceDir)}};
}

} // namespace

QLocale Sheet_Locale(TText_Source texts)
{
    const QLocale locale(texts(650).trimmed());
    return locale.language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedKingdom) : locale;
}

TConverter_Drawing Converter_Drawing(const TConfig_Images &images, TText_Source texts)
{
    const QLocale locale = Sheet_Locale(texts);
    const TConfig_Bank &bank = images.Bank;
    TConverter_Drawing drawing;
    drawing.Device = texts(665);
    drawing.Body_Lines = {texts(666).arg(Number(locale, bank.Offset_Registers)),
                          texts(667).arg(Number(locale, bank.Offset_Status))};
    for (const TShown_Serial &port : Serial_Ports(bank, texts)) {
        drawing.Serial.append({port.Title,
                               {texts(655).arg(Number(locale, bank.Ser_Baud[port.Channel])),
                                texts(656).arg(Number(locale, bank.Ser_Data_Bits[port.Channel])),
                                texts(657).arg(Parity_Text(bank.Ser_Parity[port.Channel], texts)),
                                texts(658).arg(Number(locale, port.Device_Id)), texts(port.Broadcast ? 659 : 660)}});
    }
    if (images.Device_Type == 1)
        drawing.Ethernet = TDrawn_Port{
            texts(431),
            {texts(661).arg(Dotted(bank.Eth_IP)), texts(662).arg(Dotted(bank.Eth_Mask)), Gateway_Text(bank, texts)}};
    return drawing;
}

QString Drawing_Description(const TConverter_Drawing &drawing)
{
    QStringList sentences{drawing.Device + QStringLiteral(": ") + drawing.Body_Lines.join(QStringLiteral(", ")) + u'.'};
    QList<TDrawn_Port> ports = drawing.Serial;
    if (drawing.Ethernet)
        ports.append(*drawing.Ethernet);
    for (const TDrawn_Port &port : std::as_const(ports))
        sentences.append(port.Title + QStringLiteral(": ") + port.Lines.join(QStringLiteral(", ")) + u'.');
    return sentences.join(u' ');
}

std::optional<TPage_Size> Page_Size_Named(const QString &name)
{
    if (name.compare(QStringLiteral("A4"), Qt::CaseInsensitive) == 0)
        return TPage_Size::A4;
    if (name.compare(QStringLiteral("Letter"), Qt::CaseInsensitive) == 0)
        return TPage_Size::Letter;
    return std::nullopt;
}

TSheet Config_Sheet(const QString &workspaceDir, const QString &confDir, const QDateTime &now, TText_Source texts,
                    TPage_Size page)
{
    const QLocale locale = Sheet_Locale(texts);
    TSheet sheet;
    sheet.Page = page;
    sheet.Page_Number = texts(685);
    sheet.Title = texts(651).arg(QFileInfo(confDir).fileName());
    sheet.Facts = Date_And_Workspace(workspaceDir, now, locale, texts);

    TSheet_Section settings;
    settings.Heading = texts(669);
    std::optional<TConfig_Images> images;
    try {
        images = Make_Config_Data(Join_Path(confDir, ParGen_File_Name), texts);
    } catch (const EQuillon_Error &error) {
        settings.Note = texts(686).arg(error.Text());
        settings.Warning = true;
    }
    // A configuration never saved (its bank.bin is the header alone) has no settings of its own to show.
    if (images && images->Param_Block.size() == Param_Header_Size) {
        settings.Note = images->Verdict.Reason;
        settings.Warning = true;
    } else if (images) {
        sheet.Drawing = Converter_Drawing(*images, texts);
        settings.Table = Settings_Table(*images, locale, texts);
    }
    sheet.Sections.append(settings);

    // The check's verdict stands under the images it judges.
    const TSend_Verdict verdict =
        images ? images->Verdict : Send_Verdict_Of_File(Join_Path(confDir, ParGen_File_Name), texts);
    TSheet_Section check = images ? Images_Section(*images, locale, texts) : TSheet_Section{texts(670), {}, false, {}};
    check.Note = verdict.May_Send() ? texts(673) : texts(674).arg(verdict.Reason);
    check.Warning = !verdict.May_Send();
    sheet.Sections.append(check);

    const TConfig_Status status = Config_Status(confDir);
    sheet.Sections.append({texts(675),
                           Send_State_Text(status, texts),
                           status.State == TSend_State::Changed || status.State == TSend_State::Failed,
                           {}});
    sheet.Sections.append(Runs_Section(confDir, locale, texts));
    return sheet;
}

TSheet Fleet_Sheet(const QList<TFleet_Member> &members, const QString &workspaceDir, const QDateTime &now,
                   TText_Source texts, TPage_Size page)
{
    const QLocale locale = Sheet_Locale(texts);
    TSheet sheet;
    sheet.Page = page;
    sheet.Page_Number = texts(685);
    sheet.Title = texts(600);
    sheet.Facts = Date_And_Workspace(workspaceDir, now, locale, texts);
    int updated = 0, failed = 0, skipped = 0;
    double seconds = 0;
    TSheet_Section section;
    section.Table.Header = {texts(603), texts(1060), texts(1062), texts(682), texts(683)};
    for (const TFleet_Member &member : members) {
        const TFleet_Outcome outcome = Fleet_Outcome(member);
        (outcome == TFleet_Outcome::Skipped ? skipped : outcome == TFleet_Outcome::Updated ? updated : failed)++;
        seconds += member.Duration_S;
        const QString duration = texts(684).arg(Seconds(locale, member.Duration_S));
        section.Table.Rows.append({Escaped_Controls(member.Name), Escaped_Controls(member.Target()),
                                   Fleet_Ending_Text(member, texts),
                                   member.Exit_Code ? locale.toString(*member.Exit_Code) : QString(),
                                   outcome == TFleet_Outcome::Skipped ? QString() : duration});
    }
    section.Heading = texts(628).arg(updated).arg(failed).arg(skipped).arg(Seconds(locale, seconds));
    sheet.Sections.append(section);
    return sheet;
}

void Write_Sheet_Pdf(const QString &path, const TSheet &sheet, TSheet_Renderer render)
{
    const QByteArray pdf = render(sheet);
    if (pdf.isEmpty())
        throw Write_Error(path, QStringLiteral("the page could not be drawn"));
    Save_Bytes_Atomically(path, pdf);
}

void Write_Fleet_Pdf(const QString &path, const QList<TFleet_Member> &members, const QString &workspaceDir,
                     TSheet_Renderer render, TText_Source texts, TPage_Size page)
{
    Write_Sheet_Pdf(path, Fleet_Sheet(members, workspaceDir, QDateTime::currentDateTime(), texts, page), render);
}
