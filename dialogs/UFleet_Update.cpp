#include "UFleet_Update.h"

#include "UComon.h"
#include "UFile_Dialog.h"
#include "UFile_Work_Wait.h"
#include "ULanguage.h"
#include "ULook.h"
#include "UMessage.h"
#include "UScreen_Place.h"
#include "USheet_Content.h"
#include "USheet_Page.h"
#include "UUpdate_Pipeline.h"
#include "UUpdate_Logic.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QComboBox>
#include <QEventLoop>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int Client_Width = 760;
constexpr int Client_Height = 560;
constexpr int Margin = 16;
constexpr int Right_Margin = 26;
constexpr int Title_Height = 69;
constexpr int Button_Band_Height = 40;
constexpr int Button_Width = 120;
constexpr int Gap = 8;
constexpr int Output_Lines = 6;

enum TFleet_Column
{
    Name_Column,
    Device_Column,
    Target_Column,
    State_Column,
    Last_Sent_Column,
    Ending_Column,
    Column_Count
};

// An empty cell would be read out as nothing at all; a dash says there is nothing there.
const QString No_Value = QStringLiteral("\u2013");

QString State_Words(TSend_State state)
{
    switch (state) {
    case TSend_State::Never_Sent:
        return Lang(609);
    case TSend_State::In_Sync:
        return Lang(610);
    case TSend_State::Changed:
        return Lang(611);
    case TSend_State::Failed:
        return Lang(612);
    }
    return No_Value;
}

// A row the last run took in and that failed or was cancelled: what "Run Again on the Failed" ticks.
bool Failed_In_Last_Run(const TFleet_Row &row)
{
    const TFleet_Outcome outcome = Fleet_Outcome(row.Member);
    return row.In_Run && !row.Member.Ending.isEmpty() &&
           (outcome == TFleet_Outcome::Failed || outcome == TFleet_Outcome::Cancelled);
}

QTableWidgetItem *Cell(const QString &text, bool editable = false)
{
    auto *item = new QTableWidgetItem(text);
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (editable)
        flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
    return item;
}

} // namespace

QList<TButton_Caption> Cable_Question_Captions()
{
    return {{QMessageBox::Ok, Lang(621)}, {QMessageBox::Ignore, Lang(622)}, {QMessageBox::Abort, Lang(623)}};
}

TFFleet_Update::TFFleet_Update(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FFleet_Update"));
    Apply_Window_Look(this);
    Port_Check = [](const QString &location) { return Port_Permission_Problem(location, Lang); };

    P_Title = Create_Title_Band(this, Client_Width);
    L_SW_Code = P_Title->findChild<QLabel *>(QStringLiteral("L_SW_Code"));
    L_SW_Desc = P_Title->findChild<QLabel *>(QStringLiteral("L_SW_Desc"));
    Set_Caption_Room(L_SW_Desc, Client_Width - Margin - Right_Margin);

    L_Configs = Create_Label(this, QStringLiteral("L_Configs"), Margin, Title_Height + Gap, true);
    TB_Configs = new QTableWidget(0, Column_Count, this);
    TB_Configs->setObjectName(QStringLiteral("TB_Configs"));
    TB_Configs->setSelectionMode(QAbstractItemView::SingleSelection);
    TB_Configs->setSelectionBehavior(QAbstractItemView::SelectItems);
    TB_Configs->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                QAbstractItemView::AnyKeyPressed);
    TB_Configs->setTabKeyNavigation(false);
    TB_Configs->verticalHeader()->hide();
    TB_Configs->verticalHeader()->setDefaultSectionSize(QFontMetrics(font()).height() + 8);
    TB_Configs->horizontalHeader()->setStretchLastSection(true);
    TB_Configs->horizontalHeader()->setSectionsMovable(false);

    auto *ticks = new QWidget(this);
    ticks->setObjectName(QStringLiteral("P_Ticks"));
    auto *tickRow = new QHBoxLayout(ticks);
    tickRow->setContentsMargins(0, 0, 0, 0);
    const auto button = [](QWidget *parent, const char *name) {
        auto *created = new QPushButton(parent);
        created->setObjectName(QLatin1String(name));
        created->setAutoDefault(false);
        return created;
    };
    Btn_Tick_Pending = button(ticks, "Btn_Tick_Pending");
    Btn_Tick_All = button(ticks, "Btn_Tick_All");
    Btn_Tick_None = button(ticks, "Btn_Tick_None");
    tickRow->addWidget(Btn_Tick_Pending);
    tickRow->addWidget(Btn_Tick_All);
    tickRow->addWidget(Btn_Tick_None);
    tickRow->addStretch(1);
    // What is sent, on a line of its own: translations are longer than the English captions.
    auto *options = new QWidget(this);
    options->setObjectName(QStringLiteral("P_Options"));
    auto *optionRow = new QHBoxLayout(options);
    optionRow->setContentsMargins(0, 0, 0, 0);
    L_Update_Option = Create_Label(options, QStringLiteral("L_Update_Option"), 0, 0, true);
    CB_Update_Options = new QComboBox(options);
    CB_Update_Options->setObjectName(QStringLiteral("CB_Update_Options"));
    CB_Update_Options->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    CB_Read_Back = new QCheckBox(options);
    CB_Read_Back->setObjectName(QStringLiteral("CB_Read_Back"));
    optionRow->addWidget(L_Update_Option);
    optionRow->addWidget(CB_Update_Options);
    optionRow->addSpacing(Gap);
    optionRow->addWidget(CB_Read_Back);
    optionRow->addStretch(1);

    L_Progress = Create_Label(this, QStringLiteral("L_Progress"), Margin, 0, true);
    L_Output = Create_Label(this, QStringLiteral("L_Output"), Margin, 0);
    M_Output = new QPlainTextEdit(this);
    M_Output->setObjectName(QStringLiteral("M_Output"));
    M_Output->setReadOnly(true);
    M_Output->setLineWrapMode(QPlainTextEdit::NoWrap);
    M_Output->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    auto *body = new QWidget(this);
    body->setObjectName(QStringLiteral("P_Body"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(Margin, Gap, Right_Margin, Gap);
    column->setSpacing(Gap / 2);
    for (QWidget *widget : {static_cast<QWidget *>(L_Configs), static_cast<QWidget *>(TB_Configs), ticks, options,
                            static_cast<QWidget *>(L_Progress), static_cast<QWidget *>(L_Output),
                            static_cast<QWidget *>(M_Output)}) {
        widget->setParent(body);
        column->addWidget(widget, widget == TB_Configs ? 3 : widget == M_Output ? 1 : 0);
    }
    M_Output->setMinimumHeight(QFontMetrics(M_Output->font()).lineSpacing() * 4);

    P_Button = Create_Button_Band(this, Client_Width, Client_Height);
    Btn_Run_Again = Create_Picture_Button(P_Button, QStringLiteral("Btn_Run_Again"), QStringLiteral("history"), 0, 6,
                                          200, 28, 18);
    Btn_Save_Summary = Create_Picture_Button(P_Button, QStringLiteral("Btn_Save_Summary"), QStringLiteral("sheet"),
                                             0, 6, 200, 28, 18);
    Btn_Start = Create_Picture_Button(P_Button, QStringLiteral("Btn_Start"), QStringLiteral("boot_update"), 0, 6,
                                      Button_Width, 28, 18);
    Btn_Cancel = Create_Picture_Button(P_Button, QStringLiteral("Btn_Cancel"), QStringLiteral("boot_cancel"), 0, 6,
                                       Button_Width, 28, 18);
    Btn_Close = Create_Picture_Button(P_Button, QStringLiteral("Btn_Close"), QStringLiteral("ok"), 0, 6, Button_Width,
                                      28, 18);
    // Enter starts nothing unless a button has the focus: a run sends to many devices.
    for (QPushButton *one : {Btn_Run_Again, Btn_Save_Summary, Btn_Start, Btn_Cancel, Btn_Close})
        one->setDefault(false);

    setTabOrder(TB_Configs, Btn_Tick_Pending);
    setTabOrder(Btn_Tick_Pending, Btn_Tick_All);
    setTabOrder(Btn_Tick_All, Btn_Tick_None);
    setTabOrder(Btn_Tick_None, CB_Update_Options);
    setTabOrder(CB_Update_Options, CB_Read_Back);
    setTabOrder(CB_Read_Back, M_Output);
    setTabOrder(M_Output, Btn_Run_Again);
    setTabOrder(Btn_Run_Again, Btn_Save_Summary);
    setTabOrder(Btn_Save_Summary, Btn_Start);
    setTabOrder(Btn_Start, Btn_Cancel);
    setTabOrder(Btn_Cancel, Btn_Close);

    Tick.setInterval(250);
    connect(&Tick, &QTimer::timeout, this, [this] { Show_Progress(); });
    connect(Btn_Tick_Pending, &QPushButton::clicked, this, [this] {
        Tick_Rows([](const TFleet_Row &row) { return row.Status.State != TSend_State::In_Sync; });
    });
    connect(Btn_Tick_All, &QPushButton::clicked, this, [this] { Tick_Rows([](const TFleet_Row &) { return true; }); });
    connect(Btn_Tick_None, &QPushButton::clicked, this, [this] { Tick_Rows([](const TFleet_Row &) { return false; }); });
    connect(Btn_Run_Again, &QPushButton::clicked, this, [this] {
        Tick_Rows(Failed_In_Last_Run);
    });
    connect(Btn_Save_Summary, &QPushButton::clicked, this, [this] { Run_Handler([this] { Btn_Save_SummaryClick(); }); });
    connect(Btn_Start, &QPushButton::clicked, this, [this] { Run_Handler([this] { Btn_StartClick(); }); });
    connect(Btn_Cancel, &QPushButton::clicked, this, [this] { Run_Handler([this] { Ask_Cancel(); }); });
    connect(Btn_Close, &QPushButton::clicked, this, &TFFleet_Update::reject);

    Set_Caption(L_SW_Code, SW_Code);
    setMinimumSize(560, 420);
    resize(Client_Width, Client_Height);
    Set_Running(false);
    Set_Lang();
}

void TFFleet_Update::Set_Lang()
{
    setWindowTitle(Lang(600));
    Set_Caption(L_SW_Desc, Lang(601));
    Set_Caption(L_Configs, Lang(602));
    TB_Configs->setHorizontalHeaderLabels({Lang(603), Lang(604), Lang(605), Lang(606), Lang(607), Lang(608)});
    TB_Configs->setToolTip(Lang(633));
    Btn_Tick_Pending->setText(Lang(613));
    Btn_Tick_Pending->setToolTip(Lang(631));
    Btn_Tick_All->setText(Lang(614));
    Btn_Tick_None->setText(Lang(615));
    Set_Caption(L_Update_Option, Lang(1014));
    {
        const int option = CB_Update_Options->count() > 0 ? CB_Update_Options->currentIndex() : Last_Update_Option;
        const QSignalBlocker quiet(CB_Update_Options);
        CB_Update_Options->clear();
        CB_Update_Options->addItems({Lang(1015), Lang(1016), Lang(1017)});
        CB_Update_Options->setCurrentIndex(std::clamp(option, 0, 2));
    }
    CB_Update_Options->setToolTip(Lang(1032));
    CB_Read_Back->setText(Lang(1018));
    CB_Read_Back->setToolTip(Lang(1033));
    Set_Caption(L_Output, Lang(630));
    Btn_Run_Again->setText(Lang(617));
    Btn_Run_Again->setToolTip(Lang(632));
    Btn_Save_Summary->setText(Lang(636));
    Btn_Save_Summary->setToolTip(Lang(637));
    Btn_Start->setText(Lang(616));
    Btn_Start->setToolTip(Lang(619));
    Btn_Cancel->setText(Lang(1019));
    Btn_Cancel->setToolTip(Lang(634));
    Btn_Close->setText(Lang(618));
    Name_By_Label(TB_Configs, L_Configs);
    Name_By_Label(CB_Update_Options, L_Update_Option);
    Name_By_Label(M_Output, L_Output);
    for (int row = 0; row < TB_Configs->rowCount(); ++row)
        Show_Row(row);
    if (!Summary.isEmpty() && !Is_Running)
        Set_Caption(L_Progress, Summary);
    Describe_Controls(this);
    // The captions' widths follow the language.
    Place_Buttons(width());
}

void TFFleet_Update::Place_Buttons(int width)
{
    int right = width - Right_Margin;
    for (QPushButton *one : {Btn_Close, Btn_Cancel, Btn_Start}) {
        one->move(right - one->width(), one->y());
        right = one->x() - Gap;
    }
    // The two buttons on the left share what Start leaves them; a caption too long for its share is elided
    // (its tooltip then shows it whole).
    const int share = std::max(0, (Btn_Start->x() - 2 * Gap - Margin) / 2);
    int left = Margin;
    for (QPushButton *one : {Btn_Run_Again, Btn_Save_Summary}) {
        one->setGeometry(left, one->y(), std::min(one->sizeHint().width(), share), one->height());
        left = one->x() + one->width() + Gap;
    }
}

void TFFleet_Update::resizeEvent(QResizeEvent *event)
{
    const int width = event->size().width();
    const int height = event->size().height();
    P_Title->resize(width, P_Title->height());
    P_Button->setGeometry(0, height - Button_Band_Height, width, Button_Band_Height);
    Place_Buttons(width);
    if (QWidget *body = findChild<QWidget *>(QStringLiteral("P_Body"), Qt::FindDirectChildrenOnly))
        body->setGeometry(0, Title_Height, width, std::max(0, height - Title_Height - Button_Band_Height));
    Set_Caption_Room(L_Configs, width - Margin - Right_Margin);
    Set_Caption_Room(L_Progress, width - Margin - Right_Margin);
    QDialog::resizeEvent(event);
}

void TFFleet_Update::showEvent(QShowEvent *event)
{
    // A window shown again by the desktop (after minimising, say) is not a new showing.
    if (!event->spontaneous()) {
        Summary.clear();
        L_Progress->clear();
        M_Output->clear();
        CB_Update_Options->setCurrentIndex(std::clamp(Last_Update_Option, 0, 2));
        CB_Read_Back->setChecked(Last_Read_Back);
        Load_Rows();
        TB_Configs->setFocus();
        Place_On_Screen(this);
    }
    QDialog::showEvent(event);
}

void TFFleet_Update::Load_Rows()
{
    // Read once per showing, as the History window reads its runs: a few small files per configuration.
    Rows.clear();
    for (const TFleet_Member &member : Fleet_Members(Current_Workspace(), false)) {
        TFleet_Row row;
        row.Member = member;
        // ParGen.xml and the records read once each, for the row's device, state and target.
        std::optional<TConfig_Images> images;
        try {
            images = Make_Config_Data(Join_Path(member.Dir, ParGen_File_Name), Lang);
            row.Device_Type = images->Device_Type;
        } catch (const EQuillon_Error &error) {
            row.Problem = Error_Text(error, Lang);
        }
        row.Status = Config_Status(member.Dir);
        Fill_Known_Target(row.Member, row.Status.Last_Success, images ? &*images : nullptr);
        Rows.append(row);
    }
    Fill_Table();
    Tick_Rows([](const TFleet_Row &row) { return row.Status.State != TSend_State::In_Sync; });
    Btn_Run_Again->setEnabled(false);
    Btn_Save_Summary->setEnabled(false);
}

void TFFleet_Update::Fill_Table()
{
    const QSignalBlocker quiet(TB_Configs);
    TB_Configs->clearContents();
    TB_Configs->setRowCount(int(Rows.size()));
    for (int row = 0; row < TB_Configs->rowCount(); ++row) {
        QTableWidgetItem *name = Cell(Rows[row].Member.Name);
        name->setFlags(name->flags() | Qt::ItemIsUserCheckable);
        name->setCheckState(Qt::Unchecked);
        TB_Configs->setItem(row, Name_Column, name);
        TB_Configs->setItem(row, Device_Column, Cell(QString()));
        TB_Configs->setItem(row, Target_Column, Cell(Rows[row].Member.Target(), true));
        TB_Configs->setItem(row, State_Column, Cell(QString()));
        TB_Configs->setItem(row, Last_Sent_Column, Cell(QString()));
        TB_Configs->setItem(row, Ending_Column, Cell(QString()));
        Show_Row(row);
    }
    TB_Configs->resizeColumnsToContents();
    // Room to type a port or an address.
    TB_Configs->setColumnWidth(Target_Column, std::max(TB_Configs->columnWidth(Target_Column), 130));
    if (TB_Configs->rowCount() > 0)
        TB_Configs->setCurrentCell(0, Name_Column);
}

void TFFleet_Update::Show_Row(int row)
{
    if (row < 0 || row >= Rows.size() || !TB_Configs->item(row, Ending_Column))
        return;
    const TFleet_Row &shown = Rows[row];
    QTableWidgetItem *device = TB_Configs->item(row, Device_Column);
    device->setText(shown.Device_Type < 0 ? No_Value : Lang(shown.Device_Type == 1 ? 1164 : 1163));
    device->setToolTip(Escaped_Controls(shown.Problem));
    QTableWidgetItem *state = TB_Configs->item(row, State_Column);
    state->setText(State_Words(shown.Status.State));
    state->setToolTip(Send_State_Text(shown.Status, Lang));
    const bool warn = shown.Status.State == TSend_State::Changed || shown.Status.State == TSend_State::Failed;
    state->setForeground(warn ? QBrush(Look_Colour(TText_Colour::Warning)) : QBrush());
    QTableWidgetItem *last = TB_Configs->item(row, Last_Sent_Column);
    last->setText(shown.Status.Last_Attempt ? Shown_Run_Time(shown.Status.Last_Attempt->Started) : No_Value);
    QTableWidgetItem *ending = TB_Configs->item(row, Ending_Column);
    ending->setText(shown.In_Run && !shown.Member.Ending.isEmpty() ? Fleet_Ending_Text(shown.Member, Lang) : No_Value);
    ending->setToolTip(Escaped_Controls(shown.Member.Message));
    QBrush colour;
    if (shown.In_Run && !shown.Member.Ending.isEmpty()) {
        switch (Fleet_Outcome(shown.Member)) {
        case TFleet_Outcome::Updated:
            colour = Look_Colour(TText_Colour::Success);
            break;
        case TFleet_Outcome::Failed:
        case TFleet_Outcome::Cancelled:
            colour = Look_Colour(TText_Colour::Warning);
            break;
        case TFleet_Outcome::Skipped:
            break;
        }
    }
    ending->setForeground(colour);
}

void TFFleet_Update::Tick_Rows(const std::function<bool(const TFleet_Row &row)> &tick)
{
    if (Is_Running)
        return;
    for (int row = 0; row < TB_Configs->rowCount() && row < Rows.size(); ++row)
        TB_Configs->item(row, Name_Column)->setCheckState(tick(Rows[row]) ? Qt::Checked : Qt::Unchecked);
}

void TFFleet_Update::Read_Targets()
{
    for (int row = 0; row < TB_Configs->rowCount() && row < Rows.size(); ++row)
        Set_Fleet_Target(Rows[row].Member, TB_Configs->item(row, Target_Column)->text());
}

void TFFleet_Update::Set_Running(bool running)
{
    Is_Running = running;
    for (QWidget *control : {static_cast<QWidget *>(Btn_Tick_Pending), static_cast<QWidget *>(Btn_Tick_All),
                             static_cast<QWidget *>(Btn_Tick_None), static_cast<QWidget *>(CB_Update_Options),
                             static_cast<QWidget *>(CB_Read_Back), static_cast<QWidget *>(Btn_Start),
                             static_cast<QWidget *>(Btn_Close)})
        control->setEnabled(!running);
    Btn_Run_Again->setEnabled(!running && std::any_of(Rows.begin(), Rows.end(), Failed_In_Last_Run));
    Btn_Save_Summary->setEnabled(!running && !Last_Run().isEmpty());
    Btn_Cancel->setEnabled(running);
    // The table stays readable while it runs; what runs was taken at Start.
    TB_Configs->setEditTriggers(running ? QAbstractItemView::NoEditTriggers
                                        : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                              QAbstractItemView::AnyKeyPressed);
}

void TFFleet_Update::Btn_StartClick()
{
    if (Is_Running)
        return;
    Read_Targets();
    QList<int> ticked;
    QStringList missing;
    int firstMissing = -1;
    for (int row = 0; row < TB_Configs->rowCount() && row < Rows.size(); ++row) {
        if (TB_Configs->item(row, Name_Column)->checkState() != Qt::Checked)
            continue;
        ticked.append(row);
        if (!Rows[row].Member.Has_Target()) {
            missing.append(Rows[row].Member.Name);
            if (firstMissing < 0)
                firstMissing = row;
        }
    }
    if (ticked.isEmpty()) {
        Message_Box(Lang(627), TMessage_Kind::Warning);
        TB_Configs->setFocus();
        return;
    }
    // Every target known before anything starts.
    if (!missing.isEmpty()) {
        Message_Box(Lang(626).arg(Escaped_Controls(missing.join(QStringLiteral(", ")))), TMessage_Kind::Error);
        TB_Configs->setCurrentCell(firstMissing, Target_Column);
        TB_Configs->setFocus();
        return;
    }
    for (int row = 0; row < Rows.size(); ++row) {
        TFleet_Member &member = Rows[row].Member;
        Rows[row].In_Run = ticked.contains(row);
        member.Ending.clear();
        member.Exit_Code.reset();
        member.Message.clear();
        member.Duration_S = 0;
        Show_Row(row);
    }
    Summary.clear();
    M_Output->clear();
    Stop_Asked = false;
    Set_Running(true);
    Run_Clock.start();
    const auto end = qScopeGuard([this] { Set_Running(false); });
    for (qsizetype n = 0; n < ticked.size(); ++n) {
        const int row = ticked[n];
        TFleet_Member &member = Rows[row].Member;
        if (!Stop_Asked && member.Ip.isEmpty()) {
            // A production line moves the cable from converter to converter.
            TB_Configs->setCurrentCell(row, Name_Column);
            Set_Caption(L_Progress, Lang(635).arg(Escaped_Controls(member.Name)));
            const QMessageBox::StandardButton answer =
                Message_Box(Lang(620).arg(Escaped_Controls(member.Name), Escaped_Controls(member.Port)),
                            TMessage_Kind::Confirmation, QMessageBox::Ok | QMessageBox::Ignore | QMessageBox::Abort,
                            Cable_Question_Captions(), QMessageBox::Ok);
            if (answer == QMessageBox::Abort)
                Stop_Asked = true;
            if (answer != QMessageBox::Ok) {
                member.Ending = Fleet_Skipped;
                Show_Row(row);
                continue;
            }
        }
        if (Stop_Asked) {
            member.Ending = Fleet_Skipped;
            Show_Row(row);
            continue;
        }
        Run_Row(row, int(n + 1), int(ticked.size()));
        Show_Row(row);
        if (Fleet_Stops_After(Fleet_Outcome(member), true))
            Stop_Asked = true;
    }
    int updated = 0, failed = 0, skipped = 0;
    for (const TFleet_Row &row : std::as_const(Rows)) {
        if (!row.In_Run)
            continue;
        const TFleet_Outcome outcome = Fleet_Outcome(row.Member);
        (outcome == TFleet_Outcome::Updated ? updated : outcome == TFleet_Outcome::Skipped ? skipped : failed)++;
    }
    Summary = Lang(628).arg(updated).arg(failed).arg(skipped).arg(Run_Clock.elapsed() / 1000);
    Set_Caption(L_Progress, Summary);
    L_Progress->setAccessibleName(Summary);
    // The states as the records now say them.
    QList<TFleet_Row> &rows = Rows;
    Run_File_Work(this, [&rows] {
        for (TFleet_Row &row : rows) {
            if (row.In_Run)
                row.Status = Config_Status(row.Member.Dir);
        }
    });
    for (int row = 0; row < Rows.size(); ++row)
        Show_Row(row);
}

void TFFleet_Update::Run_Row(int row, int n, int count)
{
    TFleet_Member &member = Rows[row].Member;
    Current_Row = row;
    Current_N = n;
    Current_Count = count;
    Output_Size = -1;
    M_Output->clear();
    Member_Clock.start();
    TB_Configs->setCurrentCell(row, Name_Column);
    TUpdate_Request request;
    request.Workspace = Current_Workspace();
    request.Configuration = Configuration_Of(request.Workspace, member.Name);
    if (!member.Ip.isEmpty()) {
        request.Way = TUpdate_Way::Ethernet;
        request.Address = member.Ip;
    } else {
        request.Way = TUpdate_Way::Serial;
        request.Port = Port_Named(member.Port, Port_Source());
    }
    request.Option = CB_Update_Options->currentIndex();
    request.Read_Back = CB_Read_Back->isChecked();
    request.Limit_Ms = Updater_Limit_Ms;
    Show_Progress();
    Tick.start();
    const auto stop = qScopeGuard([this] {
        Tick.stop();
        Current_Row = -1;
    });
    const auto run = [&](bool forceTarget) {
        request.Force_Target = forceTarget;
        TUpdate_Pipeline pipeline;
        pipeline.Texts = Lang;
        pipeline.Port_Source = Port_Source;
        pipeline.Echo_Client_Source = Echo_Client_Source;
        pipeline.Port_Check = Port_Check;
        pipeline.Wait = [this](TUpdater_Run &updater, const QString &) { Wait_For(updater); };
        // update.log is appended and synced off the window thread.
        pipeline.File_Work = [this](const std::function<void()> &work) { Run_File_Work(this, work); };
        Pipeline = &pipeline;
        const auto forget = qScopeGuard([this] { Pipeline = nullptr; });
        return pipeline.Run(request);
    };
    TUpdate_Result result = run(false);
    // No by default: one reflexive Enter must not overwrite another configuration's device.
    if (result.Ending == TUpdate_Ending::Other_Target && !Stop_Asked &&
        Message_Box(result.Message, TMessage_Kind::Confirmation, QMessageBox::Yes | QMessageBox::No, {},
                    QMessageBox::No) == QMessageBox::Yes)
        result = run(true);
    member.Ending = Fleet_Ending(result);
    member.Duration_S = Member_Clock.elapsed() / 1000.0;
    if (result.Ending == TUpdate_Ending::Ran && result.Record.End == TRun_End::Exited)
        member.Exit_Code = result.Record.Exit_Code;
    member.Message = result.Ending == TUpdate_Ending::Ran ? Run_End_Text(result.Record, Lang) : result.Message;
    if (result.Ending == TUpdate_Ending::Echo_Unanswered)
        member.Message = Lang(1036) + u' ' + member.Ip;
    else if (result.Ending == TUpdate_Ending::Echo_Failed)
        member.Message = result.Message.isEmpty() ? Lang(1037) : Lang(1037) + u' ' + result.Message;
    if (!result.Log_Problem.isEmpty())
        member.Message += u' ' + Lang(1117).arg(result.Log_Problem);
    Show_Progress();
    // Why it did not run stays in view until the next one starts; a run's own ending is its row's.
    if (result.Ending != TUpdate_Ending::Ran || !result.Log_Problem.isEmpty())
        M_Output->appendPlainText(Escaped_Controls(member.Name) + QStringLiteral(": ") + Escaped_Controls(member.Message));
}

void TFFleet_Update::Wait_For(TUpdater_Run &run)
{
    if (!run.Running())
        return;
    Current_Run = &run;
    const auto forget = qScopeGuard([this] { Current_Run = nullptr; });
    // A cancel asked between the echo check and the updater's start.
    if (Stop_Asked)
        run.Cancel();
    QEventLoop loop;
    connect(&run, &TUpdater_Run::Ended, &loop, &QEventLoop::quit);
    if (run.Running())
        loop.exec();
    Show_Progress();
}

void TFFleet_Update::Show_Progress()
{
    if (Current_Row < 0 || Current_Row >= Rows.size())
        return;
    const TFleet_Member &member = Rows[Current_Row].Member;
    const QString text = Lang(624).arg(QString::number(Current_N), QString::number(Current_Count),
                                       Escaped_Controls(member.Name), Escaped_Controls(member.Target()),
                                       QString::number(Member_Clock.elapsed() / 1000));
    Set_Caption(L_Progress, text);
    if (!Current_Run || !Current_Run->Output_Captured || Current_Run->Output_File.isEmpty())
        return;
    const qint64 size = QFileInfo(Current_Run->Output_File).size();
    if (size == Output_Size)
        return;
    Output_Size = size;
    M_Output->setPlainText(Output_Tail(Output_File_Tail(Current_Run->Output_File), Output_Lines).join(u'\n'));
}

void TFFleet_Update::Ask_Cancel()
{
    if (!Is_Running || Stop_Asked)
        return;
    // No by default: an Enter pressed out of habit must not break off a flash.
    if (Message_Box(Lang(629), TMessage_Kind::Confirmation, QMessageBox::Yes | QMessageBox::No, {}, QMessageBox::No) !=
        QMessageBox::Yes)
        return;
    if (!Is_Running)
        return;
    Stop_Asked = true;
    Btn_Cancel->setEnabled(false);
    if (Current_Run && Current_Run->Running())
        Current_Run->Cancel();
    else if (Pipeline)
        Pipeline->Abort_Check();
}

void TFFleet_Update::reject()
{
    // Escape and Close while it runs ask the same as Cancel; the window closes once the run has ended.
    if (Is_Running)
        Run_Handler([this] { Ask_Cancel(); });
    else
        QDialog::reject();
}

void TFFleet_Update::closeEvent(QCloseEvent *event)
{
    if (!Is_Running) {
        QDialog::closeEvent(event);
        return;
    }
    event->ignore();
    Run_Handler([this] { Ask_Cancel(); });
}

QList<TFleet_Member> TFFleet_Update::Last_Run() const
{
    QList<TFleet_Member> members;
    for (const TFleet_Row &row : Rows) {
        if (row.In_Run && !row.Member.Ending.isEmpty())
            members.append(row.Member);
    }
    return members;
}

void TFFleet_Update::Btn_Save_SummaryClick()
{
    const QList<TFleet_Member> members = Last_Run();
    if (Is_Running || members.isEmpty())
        return;
    const QString caption = Lang(636).remove(QRegularExpression(QStringLiteral("(\\.\\.\\.|\u2026)$")));
    const QString suggested = Join_Path(
        Program_Dir, QStringLiteral("updates-%1.pdf").arg(QDateTime::currentDateTime().toString(u"yyyy-MM-dd-HHmm")));
    const QString path = Save_File_Name(this, caption, suggested, Lang(681));
    if (path.isEmpty())
        return;
    // The paper of the user's country.
    const TPage_Size page =
        QLocale::system().measurementSystem() == QLocale::ImperialUSSystem ? TPage_Size::Letter : TPage_Size::A4;
    Run_File_Work(this, [&path, &members, page, workspace = Program_Dir] {
        Write_Fleet_Pdf(path, members, workspace, Sheet_Pdf, Lang, page);
    });
}
