// The several-devices window driven offscreen from the main window with the stand-in updaters: the ticked
// configurations run one after the other, each row's ending, another run on the failed ones, the cable question
// before each serial one, the refusal of a row without a target, and a cancel that skips the rest.

#include "UWindow_Test_Support.h"

#include "UFake_Echo_Client.h"
#include "UFile_Dialog.h"
#include "UFleet_Update.h"
#include "UParGen_Fixture.h"
#include "UStand_In.h"

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

enum
{
    Name_Column,
    Device_Column,
    Target_Column,
    State_Column,
    Last_Sent_Column,
    Ending_Column
};

// A workspace with the firmware, the stand-in updaters and configurations of its own.
struct TFleet_Fixture
{
    TProgram_Fixture Program;
    DIRevevoriVezaDiva *Main = nullptr;
    TFFleet_Update *Fleet = nullptr;

    TFleet_Fixture()
    {
        Program.Write(u"MASTER/sim40926.sim"_s, "serial firmware");
        Program.Write(u"MASTER/Sim40926K.sim"_s, "Ethernet firmware");
        Install_Stand_In(Program.Dir.path(), Serial_Updater_Base);
        Install_Stand_In(Program.Dir.path(), Ethernet_Updater_Base);
    }

    // An Ethernet configuration whose own address is 127.0.0.k.
    void Ethernet(const QString &name, int k)
    {
        Program.Write(u"PROJECTS/%1/ParGen.xml"_s.arg(name),
                      Saved_ParGen(1, {{u"Ethernet_IP1"_s, u"127"_s},
                                       {u"Ethernet_IP2"_s, u"0"_s},
                                       {u"Ethernet_IP3"_s, u"0"_s},
                                       {u"Ethernet_IP4"_s, QString::number(k)}}));
    }
    void Serial(const QString &name) { Program.Write(u"PROJECTS/%1/ParGen.xml"_s.arg(name), Saved_ParGen(0)); }

    void Start()
    {
        Main = Program.Start();
        Fleet = Main->FFleet_Update;
        Fleet->Port_Source = [] {
            return QList<TSerial_Port>{{u"ttyUSB0"_s, u"/dev/ttyUSB0"_s, QString(), QString(), QString()}};
        };
        Fleet->Port_Check = [](const QString &) { return QString(); };
        // Every device answers its echo check.
        Fleet->Echo_Client_Source = [] {
            auto client = std::make_unique<TFake_Echo_Client>();
            client->Then = 32;
            return std::unique_ptr<TEcho_Client>(std::move(client));
        };
    }

    // The main window's button; drive runs while the window is shown.
    void Open(std::function<void()> drive)
    {
        When_Shown(Fleet, std::move(drive));
        QTest::mouseClick(Main->Btn_Fleet, Qt::LeftButton);
    }

    QString Cell(int row, int column) const { return Fleet->TB_Configs->item(row, column)->text(); }
    QStringList Column(int column) const
    {
        QStringList cells;
        for (int row = 0; row < Fleet->TB_Configs->rowCount(); ++row)
            cells.append(Cell(row, column));
        return cells;
    }
    QStringList Ticked() const
    {
        QStringList names;
        for (int row = 0; row < Fleet->TB_Configs->rowCount(); ++row) {
            if (Fleet->TB_Configs->item(row, Name_Column)->checkState() == Qt::Checked)
                names.append(Cell(row, Name_Column));
        }
        return names;
    }
    QList<TStand_In_Run> Runs(const QString &base) const { return Stand_In_Runs(Program.Dir.path(), base); }
};

const QString Dash = u"\u2013"_s;

} // namespace

class Test_UFleet_Update : public QObject
{
    Q_OBJECT
private slots:
    void The_ticked_ones_run_in_order_and_the_failed_run_again();
    void A_serial_one_waits_for_its_cable();
    void A_row_without_a_target_starts_nothing();
    void Cancel_stops_the_running_one_and_skips_the_rest();
};

void Test_UFleet_Update::The_ticked_ones_run_in_order_and_the_failed_run_again()
{
    TFleet_Fixture f;
    for (int k = 1; k <= 5; ++k)
        f.Ethernet(u"E%1"_s.arg(k), k);
    f.Ethernet(u"E10"_s, 10);
    QVERIFY(Stand_In_Control(f.Program.Dir.path(), Ethernet_Updater_Base, "exit_if=127.0.0.3|4\n"));
    f.Start();
    bool driven = false;
    f.Open([&] {
        driven = true;
        // Listed in the natural order, each with its own address, none sent yet: all ticked.
        QCOMPARE(f.Column(Name_Column), (QStringList{u"E1"_s, u"E2"_s, u"E3"_s, u"E4"_s, u"E5"_s, u"E10"_s}));
        QCOMPARE(f.Cell(4, Target_Column), u"127.0.0.5"_s);
        QCOMPARE(f.Cell(0, Device_Column), u"With Ethernet Port"_s);
        QCOMPARE(f.Column(State_Column), QStringList(6, u"never sent"_s));
        QCOMPARE(f.Column(Last_Sent_Column), QStringList(6, Dash));
        f.Fleet->TB_Configs->item(5, Name_Column)->setCheckState(Qt::Unchecked);

        f.Fleet->Btn_Start->click();
        QCOMPARE(Shown_Texts(), QStringList());
        const QList<TStand_In_Run> runs = f.Runs(Ethernet_Updater_Base);
        QCOMPARE(runs.size(), 5);
        for (int k = 0; k < 5; ++k) {
            QVERIFY2(runs[k].Finished, "each one ran to its end before the next");
            QVERIFY2(runs[k].Xml.contains(u"127.0.0.%1"_s.arg(k + 1).toUtf8()), runs[k].Xml.constData());
        }
        QCOMPARE(f.Column(Ending_Column), (QStringList{u"success"_s, u"success"_s, u"exit code 4"_s, u"success"_s,
                                                       u"success"_s, Dash}));
        QCOMPARE(f.Column(State_Column), (QStringList{u"in sync"_s, u"in sync"_s, u"failed"_s, u"in sync"_s,
                                                      u"in sync"_s, u"never sent"_s}));
        QVERIFY(f.Cell(2, Last_Sent_Column) != Dash);
        QVERIFY2(f.Fleet->L_Progress->text().startsWith(u"4 updated, 1 failed, 0 skipped, in "_s),
                 qPrintable(f.Fleet->L_Progress->text()));
        QCOMPARE(f.Fleet->TB_Configs->item(0, Ending_Column)->foreground().color(), Look_Colour(TText_Colour::Success));
        QCOMPARE(f.Fleet->TB_Configs->item(2, Ending_Column)->foreground().color(), Look_Colour(TText_Colour::Warning));

        // The run's summary as a PDF where the user chooses; a cancelled picker writes nothing.
        QVERIFY(f.Fleet->Btn_Save_Summary->isEnabled());
        const QString summary = f.Program.Path(u"summary.pdf"_s);
        Set_Next_Save_File_Name(QString());
        f.Fleet->Btn_Save_Summary->click();
        QVERIFY(!QFile::exists(summary));
        Set_Next_Save_File_Name(summary);
        f.Fleet->Btn_Save_Summary->click();
        QCOMPARE(Shown_Texts(), QStringList());
        QVERIFY(f.Program.Read(u"summary.pdf"_s).startsWith("%PDF-"));

        // Another run of the failed one alone, now that its converter takes it.
        QVERIFY(f.Fleet->Btn_Run_Again->isEnabled());
        f.Fleet->Btn_Run_Again->click();
        QCOMPARE(f.Ticked(), QStringList{u"E3"_s});
        QVERIFY(Install_Stand_In(f.Program.Dir.path(), Ethernet_Updater_Base));
        f.Fleet->Btn_Start->click();
        QCOMPARE(f.Runs(Ethernet_Updater_Base).size(), 6);
        QCOMPARE(f.Column(Ending_Column), (QStringList{Dash, Dash, u"success"_s, Dash, Dash, Dash}));
        QCOMPARE(f.Cell(2, State_Column), u"in sync"_s);
        QVERIFY(!f.Fleet->Btn_Run_Again->isEnabled());
        // Only the one never sent is left to tick.
        f.Fleet->Btn_Tick_Pending->click();
        QCOMPARE(f.Ticked(), QStringList{u"E10"_s});
    });
    QVERIFY(driven);
}

void Test_UFleet_Update::A_serial_one_waits_for_its_cable()
{
    TFleet_Fixture f;
    f.Serial(u"S1"_s);
    f.Serial(u"S2"_s);
    f.Start();
    f.Open([&] {
        QCOMPARE(f.Column(Target_Column), QStringList(2, QString()));
        f.Fleet->TB_Configs->item(0, Target_Column)->setText(u"ttyUSB0"_s);
        f.Fleet->TB_Configs->item(1, Target_Column)->setText(u" /dev/ttyUSB0 "_s);
        // Skip the first cable; the second box is answered by its default, Continue.
        Set_Next_Message_Answer(QMessageBox::Ignore);
        f.Fleet->Btn_Start->click();
        const QList<TMessage_Record> asked = Take_Shown_Messages();
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked[0].Text, u"Connect the converter for S1 to ttyUSB0 and press Continue"_s);
        QCOMPARE(asked[1].Text, u"Connect the converter for S2 to /dev/ttyUSB0 and press Continue"_s);
        QCOMPARE(asked[1].Default, QMessageBox::Ok);
        QCOMPARE(asked[1].Buttons, QMessageBox::Ok | QMessageBox::Ignore | QMessageBox::Abort);
        const QList<TStand_In_Run> runs = f.Runs(Serial_Updater_Base);
        QCOMPARE(runs.size(), 1);
        QVERIFY2(runs[0].Args.join(u' ').contains(u"/dev/ttyUSB0"_s), qPrintable(runs[0].Args.join(u' ')));
        QCOMPARE(f.Column(Ending_Column), (QStringList{u"skipped"_s, u"success"_s}));

        // Stop at the first cable: nothing more runs.
        f.Fleet->Btn_Tick_All->click();
        Set_Next_Message_Answer(QMessageBox::Abort);
        f.Fleet->Btn_Start->click();
        QCOMPARE(Take_Shown_Messages().size(), 1);
        QCOMPARE(f.Runs(Serial_Updater_Base).size(), 1);
        QCOMPARE(f.Column(Ending_Column), (QStringList{u"skipped"_s, u"skipped"_s}));
        QVERIFY(f.Fleet->L_Progress->text().startsWith(u"0 updated, 0 failed, 2 skipped"_s));
    });
}

void Test_UFleet_Update::A_row_without_a_target_starts_nothing()
{
    TFleet_Fixture f;
    f.Ethernet(u"E1"_s, 1);
    f.Serial(u"S1"_s);
    f.Start();
    f.Open([&] {
        f.Fleet->Btn_Start->click();
        QCOMPARE(Shown_Texts(),
                 QStringList{u"error: No target for S1: type the serial port or the Ethernet address in the Target "
                             "column."_s});
        QCOMPARE(f.Fleet->TB_Configs->currentRow(), 1);
        QCOMPARE(f.Fleet->TB_Configs->currentColumn(), int(Target_Column));
        QVERIFY(f.Runs(Ethernet_Updater_Base).isEmpty());
        QCOMPARE(f.Column(Ending_Column), QStringList(2, Dash));
        // Nothing ticked: nothing to do.
        f.Fleet->Btn_Tick_None->click();
        f.Fleet->Btn_Start->click();
        QCOMPARE(Shown_Texts(), QStringList{u"warning: Tick the configurations to update first."_s});
    });
}

void Test_UFleet_Update::Cancel_stops_the_running_one_and_skips_the_rest()
{
    TFleet_Fixture f;
    for (int k = 1; k <= 3; ++k)
        f.Ethernet(u"E%1"_s.arg(k), k);
    QVERIFY(Stand_In_Control(f.Program.Dir.path(), Ethernet_Updater_Base, "sleep_ms=300\n"));
    f.Start();
    f.Open([&] {
        // The first one ends by itself; the second hangs until the Cancel, answered Yes.
        QTimer watch;
        bool hung = false, cancelled = false;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            const qsizetype started = f.Runs(Ethernet_Updater_Base).size();
            if (started == 1 && !hung)
                hung = Stand_In_Control(f.Program.Dir.path(), Ethernet_Updater_Base, "sleep_ms=60000\n");
            if (started == 2 && !cancelled) {
                cancelled = true;
                QVERIFY(f.Fleet->Running());
                QVERIFY(f.Fleet->Btn_Cancel->isEnabled());
                QVERIFY(f.Fleet->L_Progress->text().startsWith(u"2 of 3: E2 to 127.0.0.2, "_s));
                Set_Next_Message_Answer(QMessageBox::Yes);
                f.Fleet->Btn_Cancel->click();
            }
        });
        watch.start(10);
        f.Fleet->Btn_Start->click();
        watch.stop();
        QVERIFY(cancelled);
        const QStringList shown = Shown_Texts();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].startsWith(u"question: Stop the run?"_s), qPrintable(shown[0]));
        QCOMPARE(f.Runs(Ethernet_Updater_Base).size(), 2);
        QCOMPARE(f.Column(Ending_Column), (QStringList{u"success"_s, u"cancelled"_s, u"skipped"_s}));
        QVERIFY(f.Fleet->L_Progress->text().startsWith(u"1 updated, 1 failed, 1 skipped"_s));
        QVERIFY(!f.Fleet->Running());
        // The run again takes the cancelled one.
        f.Fleet->Btn_Run_Again->click();
        QCOMPARE(f.Ticked(), QStringList{u"E2"_s});
    });
}

QUILLON_WINDOW_TEST_MAIN(Test_UFleet_Update)
#include "test_UFleet_Update.moc"
