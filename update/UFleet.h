#pragma once

// Several configurations updated one after the other, the same for quillon-cli and the several-devices window:
// which ones, where each goes, how each one's run is told, and when the rest are skipped. One updater per
// workspace: a fleet runs in sequence, each run through the one update pipeline.

#include "USent_Record.h"
#include "USerial_Ports.h"
#include "UUpdate_Pipeline.h"
#include "UWorkspace.h"

#include <QList>
#include <QString>

#include <optional>

inline const QString Fleet_Skipped = QStringLiteral("skipped");
inline const QString Fleet_Not_Started = QStringLiteral("not-started");

struct TFleet_Member
{
    QString Name;
    QString Dir;
    // Where it goes: a serial port, or an Ethernet address (then Ip is set and Port empty).
    QString Port;
    QString Ip;
    // How its update ended: run.json's ending ("success", "failed", ...), "not-started" when it was refused
    // before its updater ran, or "skipped".
    QString Ending = Fleet_Skipped;
    std::optional<int> Exit_Code;
    double Duration_S = 0;
    // Why it did not start (a refusal's words), empty otherwise.
    QString Message;

    QString Target() const { return Ip.isEmpty() ? Port : Ip; }
    bool Has_Target() const { return !Port.isEmpty() || !Ip.isEmpty(); }
};

// A configuration of a fleet, no target yet.
TFleet_Member Fleet_Member(const TConfiguration &configuration);
// The workspace's configurations in the natural order of their names; pendingOnly: those not in sync.
QList<TFleet_Member> Fleet_Members(const TWorkspace &workspace, bool pendingOnly);

// Where a configuration goes when nobody says: its last successful run's target, else its own Ethernet address;
// nothing when neither is known.
void Fill_Known_Target(TFleet_Member &member);
// The same from what the caller has read already: the last success (Config_Status's), and the images the
// configuration builds now (null when it builds none).
void Fill_Known_Target(TFleet_Member &member, const std::optional<TSent_Run> &lastSuccess,
                       const TConfig_Images *images);
// A target as typed: a dotted IPv4 address goes over Ethernet (written without blanks), anything else names a
// serial port. Blanks around it do not count.
void Set_Fleet_Target(TFleet_Member &member, const QString &text);

// A port named as the port list names it (ttyUSB0, COM3), or by its location (/dev/ttyUSB0, \\.\COM3).
TSerial_Port Port_Named(const QString &port, const QList<TSerial_Port> &listed);

enum class TFleet_Outcome
{
    Updated,
    Failed,
    Cancelled,
    Skipped
};
TFleet_Outcome Fleet_Outcome(const TFleet_Member &member);
// Whether the members after one that ended so are skipped: after a cancel always, after a failure unless
// keepGoing.
bool Fleet_Stops_After(TFleet_Outcome outcome, bool keepGoing);
// The ending of a member from its run: run.json's ending when the updater ran, "cancelled" for an echo check
// ended on request, else "not-started".
QString Fleet_Ending(const TUpdate_Result &result);
// A member's ending in words ("success", "exit code 3", "skipped"), from texts.
QString Fleet_Ending_Text(const TFleet_Member &member, TText_Source texts = English_Text);
