#pragma once

// The several-devices window: the workspace's configurations in a table (ticked, device type, target, state
// from the record, last sent), run one after the other through the update pipeline. Ethernet ones run
// unattended; before each serial one the window asks for its cable. While a run goes on the window shows which
// one, n of m, the time and the updater's last output, and stays responsive; Cancel stops the running updater
// and skips the rest. At the end each row tells its ending, and the failed ones can be ticked for another run.

#include "UEcho_Client.h"
#include "UFleet.h"
#include "UMessage.h"
#include "USent_Record.h"
#include "USerial_Ports.h"
#include "UUpdater_Run.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QList>
#include <QTimer>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class TUpdate_Pipeline;

// A configuration as the table shows it.
struct TFleet_Row
{
    TFleet_Member Member;
    // 0 without Ethernet, 1 with; -1 when its ParGen.xml cannot be read (Problem says why).
    int Device_Type = -1;
    QString Problem;
    TConfig_Status Status;
    // Whether this run (or the last) took it in.
    bool In_Run = false;
};

// The buttons of the question before each serial converter: Continue (OK), Skip (Ignore), Stop (Abort).
QList<TButton_Caption> Cable_Question_Captions();

class TFFleet_Update : public QDialog
{
    Q_OBJECT
public:
    explicit TFFleet_Update(QWidget *parent = nullptr);

    void Set_Lang();
    // Reads the workspace's configurations and their records; the ones not in sync come ticked.
    void Load_Rows();
    // Runs the ticked ones in order.
    void Btn_StartClick();
    // Asks, then stops the running updater (or the echo check) and skips the rest.
    void Ask_Cancel();
    void Tick_Rows(const std::function<bool(const TFleet_Row &row)> &tick);
    // Writes the last run's summary (one row per configuration it took in) as a PDF where the user chooses.
    void Btn_Save_SummaryClick();

    // Where the port list, the echo client, the port access check and the wait limit come from; tests put their
    // own in.
    std::function<QList<TSerial_Port>()> Port_Source = List_COM_Ports;
    std::function<std::unique_ptr<TEcho_Client>()> Echo_Client_Source = [] {
        return std::make_unique<TIcmp_Echo_Client>();
    };
    std::function<QString(const QString &location)> Port_Check;
    int Updater_Limit_Ms = Updater_Wait_Limit_Ms;

    QList<TFleet_Row> Rows;
    bool Running() const { return Is_Running; }

    QWidget *P_Title;
    QLabel *L_SW_Code;
    QLabel *L_SW_Desc;
    QLabel *L_Configs;
    QTableWidget *TB_Configs;
    QPushButton *Btn_Tick_Pending;
    QPushButton *Btn_Tick_All;
    QPushButton *Btn_Tick_None;
    QLabel *L_Update_Option;
    QComboBox *CB_Update_Options;
    QCheckBox *CB_Read_Back;
    QLabel *L_Progress;
    QLabel *L_Output;
    QPlainTextEdit *M_Output;
    QWidget *P_Button;
    QPushButton *Btn_Run_Again;
    QPushButton *Btn_Save_Summary;
    QPushButton *Btn_Start;
    QPushButton *Btn_Cancel;
    QPushButton *Btn_Close;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void Fill_Table();
    void Show_Row(int row);
    void Read_Targets();
    // Runs one member through the pipeline; its ending lands in the row.
    void Run_Row(int row, int n, int count);
    void Wait_For(TUpdater_Run &run);
    void Show_Progress();
    void Set_Running(bool running);
    void Place_Buttons(int width);
    QList<TFleet_Member> Last_Run() const;

    bool Is_Running = false;
    bool Stop_Asked = false;
    TUpdate_Pipeline *Pipeline = nullptr;
    TUpdater_Run *Current_Run = nullptr;
    QElapsedTimer Run_Clock;
    QElapsedTimer Member_Clock;
    QTimer Tick;
    int Current_Row = -1;
    int Current_N = 0;
    int Current_Count = 0;
    qint64 Output_Size = -1;
    QString Summary;
};
