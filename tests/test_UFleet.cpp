// Several configurations in one run: which ones, in which order, where each goes, and when the rest are skipped.

#include "UFleet.h"

#include "UKept_Run.h"
#include "UParGen_Fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QString Make_Config(const QTemporaryDir &dir, const QString &name, const QByteArray &parGen)
{
    const QString conf = dir.filePath(u"PROJECTS/"_s + name);
    QDir().mkpath(conf);
    QFile file(conf + u"/ParGen.xml"_s);
    if (!file.open(QIODevice::WriteOnly) || file.write(parGen) != parGen.size())
        qFatal("cannot write %s", qPrintable(file.fileName()));
    return conf;
}

QStringList Names(const QList<TFleet_Member> &members)
{
    QStringList names;
    for (const TFleet_Member &member : members)
        names.append(member.Name);
    return names;
}

} // namespace

class Test_UFleet : public QObject
{
    Q_OBJECT
private slots:
    void The_rest_is_skipped_after_a_cancel_always_and_after_a_failure_unless_told_to_go_on_data();
    void The_rest_is_skipped_after_a_cancel_always_and_after_a_failure_unless_told_to_go_on();
    void A_typed_target_is_an_address_or_a_port_data();
    void A_typed_target_is_an_address_or_a_port();
    void Members_come_in_natural_order_and_pending_leaves_out_those_in_sync();
    void The_known_target_is_the_last_success_else_the_own_address();
    void A_run_is_told_by_its_updater_s_ending_or_as_not_started_data();
    void A_run_is_told_by_its_updater_s_ending_or_as_not_started();
};

void Test_UFleet::The_rest_is_skipped_after_a_cancel_always_and_after_a_failure_unless_told_to_go_on_data()
{
    QTest::addColumn<QString>("ending");
    QTest::addColumn<bool>("keepGoing");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<bool>("stops");
    const auto row = [](const char *name, const QString &ending, bool keepGoing, TFleet_Outcome outcome, bool stops) {
        QTest::newRow(name) << ending << keepGoing << int(outcome) << stops;
    };
    row("success goes on", u"success"_s, false, TFleet_Outcome::Updated, false);
    row("a failure stops", u"failed"_s, false, TFleet_Outcome::Failed, true);
    row("a failure, keep going", u"failed"_s, true, TFleet_Outcome::Failed, false);
    row("a crash is a failure", u"crashed"_s, false, TFleet_Outcome::Failed, true);
    row("the limit is a failure", u"limit"_s, true, TFleet_Outcome::Failed, false);
    row("a refusal is a failure", u"not-started"_s, false, TFleet_Outcome::Failed, true);
    row("a run left unknown is a failure", u"unknown"_s, false, TFleet_Outcome::Failed, true);
    row("a cancel stops", u"cancelled"_s, false, TFleet_Outcome::Cancelled, true);
    row("a cancel stops even when keeping going", u"cancelled"_s, true, TFleet_Outcome::Cancelled, true);
    row("one skipped at the cable goes on", u"skipped"_s, false, TFleet_Outcome::Skipped, false);
}

void Test_UFleet::The_rest_is_skipped_after_a_cancel_always_and_after_a_failure_unless_told_to_go_on()
{
    QFETCH(QString, ending);
    QFETCH(bool, keepGoing);
    QFETCH(int, outcome);
    QFETCH(bool, stops);
    TFleet_Member member;
    member.Ending = ending;
    QCOMPARE(int(Fleet_Outcome(member)), outcome);
    QCOMPARE(Fleet_Stops_After(Fleet_Outcome(member), keepGoing), stops);
}

void Test_UFleet::A_typed_target_is_an_address_or_a_port_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QString>("port");
    QTest::newRow("an address") << u"192.168.2.17"_s << u"192.168.2.17"_s << QString();
    QTest::newRow("an address with blanks") << u" 10.0.0.5 "_s << u"10.0.0.5"_s << QString();
    QTest::newRow("a port") << u"ttyUSB0"_s << QString() << u"ttyUSB0"_s;
    QTest::newRow("a port by its location") << u"/dev/ttyUSB1"_s << QString() << u"/dev/ttyUSB1"_s;
    QTest::newRow("a Windows port") << u"COM3"_s << QString() << u"COM3"_s;
    QTest::newRow("an address out of range is no address") << u"192.168.2.300"_s << QString() << u"192.168.2.300"_s;
    QTest::newRow("nothing") << u"  "_s << QString() << QString();
}

void Test_UFleet::A_typed_target_is_an_address_or_a_port()
{
    QFETCH(QString, typed);
    QFETCH(QString, ip);
    QFETCH(QString, port);
    TFleet_Member member;
    member.Ip = u"1.2.3.4"_s;
    Set_Fleet_Target(member, typed);
    QCOMPARE(member.Ip, ip);
    QCOMPARE(member.Port, port);
    QCOMPARE(member.Has_Target(), !ip.isEmpty() || !port.isEmpty());
}

void Test_UFleet::Members_come_in_natural_order_and_pending_leaves_out_those_in_sync()
{
    QTemporaryDir dir;
    for (const QString &name : {u"Halle 18"_s, u"Halle 3"_s, u"Halle 2"_s, u"Line10"_s, u"Line9"_s})
        Make_Config(dir, name, Saved_ParGen(0));
    const TWorkspace workspace = Workspace_At(dir.path());
    QCOMPARE(Names(Fleet_Members(workspace, false)),
             (QStringList{u"Halle 2"_s, u"Halle 3"_s, u"Halle 18"_s, u"Line9"_s, u"Line10"_s}));
    Keep_Run(Configuration_Of(workspace, u"Halle 3"_s).Dir, u"serial"_s, u"ttyUSB0"_s, TRun_Ending::Success);
    Keep_Run(Configuration_Of(workspace, u"Line9"_s).Dir, u"serial"_s, u"ttyUSB0"_s, TRun_Ending::Failed, 4);
    QCOMPARE(Names(Fleet_Members(workspace, true)),
             (QStringList{u"Halle 2"_s, u"Halle 18"_s, u"Line9"_s, u"Line10"_s}));
    const TFleet_Member first = Fleet_Members(workspace, true).first();
    QCOMPARE(first.Dir, Configuration_Of(workspace, u"Halle 2"_s).Dir);
    QCOMPARE(first.Ending, Fleet_Skipped);
    QVERIFY(!first.Has_Target());
}

void Test_UFleet::The_known_target_is_the_last_success_else_the_own_address()
{
    QTemporaryDir dir;
    const QString serial = Make_Config(dir, u"S"_s, Saved_ParGen(0));
    const QString ethernet = Make_Config(dir, u"E"_s, Saved_ParGen(1));
    const QString broken = Make_Config(dir, u"B"_s, "<not xml");
    TFleet_Member member = Fleet_Member(Configuration_At(serial));
    Fill_Known_Target(member);
    QVERIFY2(!member.Has_Target(), "a serial configuration never sent has no target of its own");
    // A failed run is no target; the last success is, with its kind.
    Keep_Run(serial, u"serial"_s, u"ttyUSB3"_s, TRun_Ending::Success);
    Keep_Run(serial, u"serial"_s, u"ttyUSB7"_s, TRun_Ending::Failed, 2);
    Fill_Known_Target(member);
    QCOMPARE(member.Port, u"ttyUSB3"_s);
    QVERIFY(member.Ip.isEmpty());

    member = Fleet_Member(Configuration_At(ethernet));
    Fill_Known_Target(member);
    QCOMPARE(member.Ip, u"192.168.0.10"_s);
    Keep_Run(ethernet, u"ethernet"_s, u"127.0.0.7"_s, TRun_Ending::Success);
    Fill_Known_Target(member);
    QCOMPARE(member.Ip, u"127.0.0.7"_s);

    member = Fleet_Member(Configuration_At(broken));
    Fill_Known_Target(member);
    QVERIFY(!member.Has_Target());
}

void Test_UFleet::A_run_is_told_by_its_updater_s_ending_or_as_not_started_data()
{
    QTest::addColumn<int>("ending");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("told");
    const auto row = [](const char *name, TUpdate_Ending ending, TRun_End end, int exitCode, const QString &told) {
        QTest::newRow(name) << int(ending) << int(end) << exitCode << told;
    };
    row("exit 0", TUpdate_Ending::Ran, TRun_End::Exited, 0, u"success"_s);
    row("exit 3", TUpdate_Ending::Ran, TRun_End::Exited, 3, u"failed"_s);
    row("crashed", TUpdate_Ending::Ran, TRun_End::Crashed, 0, u"crashed"_s);
    row("cancelled", TUpdate_Ending::Ran, TRun_End::Cancelled, 0, u"cancelled"_s);
    row("past the limit", TUpdate_Ending::Ran, TRun_End::Limit_Reached, 0, u"limit"_s);
    row("echo check ended on request", TUpdate_Ending::Aborted, TRun_End::Exited, 0, u"cancelled"_s);
    row("refused", TUpdate_Ending::Refused, TRun_End::Exited, 0, u"not-started"_s);
    row("busy", TUpdate_Ending::Busy, TRun_End::Exited, 0, u"not-started"_s);
    row("no echo", TUpdate_Ending::Echo_Unanswered, TRun_End::Exited, 0, u"not-started"_s);
    row("updater missing", TUpdate_Ending::Not_Started, TRun_End::Not_Started, 0, u"not-started"_s);
}

void Test_UFleet::A_run_is_told_by_its_updater_s_ending_or_as_not_started()
{
    QFETCH(int, ending);
    QFETCH(int, end);
    QFETCH(int, exitCode);
    QFETCH(QString, told);
    TUpdate_Result result;
    result.Ending = TUpdate_Ending(ending);
    result.Record.End = TRun_End(end);
    result.Record.Exit_Code = exitCode;
    QCOMPARE(Fleet_Ending(result), told);
}

QTEST_GUILESS_MAIN(Test_UFleet)
#include "test_UFleet.moc"
