#pragma once

// What the commissioning sheet says, in the words of a language: the converter's drawing from the images build
// writes, the page of one configuration (its settings, its images, its check, its state and last runs) and the
// page of an update of several configurations. The words come from texts; dates and numbers take the form of
// the language's locale (its entry 650). Painting is USheet_Page's: the page is handed to a renderer.

#include "USheet.h"

#include "UFleet.h"
#include "ULanguage.h"
#include "USaveBincc.h"

#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>

// The locale a language writes its dates and numbers in: the language table's entry 650 ("en_GB", "de_DE").
QLocale Sheet_Locale(TText_Source texts = English_Text);

// The converter as the images give it to the device: Port 0, Port 1 (RS232 or RS485) and, for a device type
// with one, the Ethernet interface, each with its settings in words; the offsets in its body.
TConverter_Drawing Converter_Drawing(const TConfig_Images &images, TText_Source texts = English_Text);
// What a screen reader says of the drawing: the same words as sentences, one per connection.
QString Drawing_Description(const TConverter_Drawing &drawing);

// "A4" or "Letter" (in any case); nullopt for another name.
std::optional<TPage_Size> Page_Size_Named(const QString &name);

// The sheet of the configuration at confDir in workspaceDir as it stands at now: its name, the date, the
// workspace, the drawing, every setting in words, the SHA-256 and checksum of the two images build writes now,
// the verdict of the configuration check (a refusal in the warning colour), its state from the kept runs and
// its last ten runs. A ParGen.xml that cannot be read, or none, leaves the drawing and the settings out and says
// why.
TSheet Config_Sheet(const QString &workspaceDir, const QString &confDir, const QDateTime &now,
                    TText_Source texts = English_Text, TPage_Size page = TPage_Size::A4);

// The summary of an update of several configurations: the counts of updated, failed and skipped ones and the
// time they took, then one row per member in the order given (name, target, ending in words, exit code,
// duration).
TSheet Fleet_Sheet(const QList<TFleet_Member> &members, const QString &workspaceDir, const QDateTime &now,
                   TText_Source texts = English_Text, TPage_Size page = TPage_Size::A4);

// Paints a sheet as PDF bytes: Sheet_Pdf (USheet_Page), linked into the window program or loaded by quillon-cli.
using TSheet_Renderer = QByteArray (*)(const TSheet &sheet);

// The sheet rendered and written to path through the atomic writer; throws EQuillon_Error when it cannot be.
void Write_Sheet_Pdf(const QString &path, const TSheet &sheet, TSheet_Renderer render);
// The summary of an update of several configurations written to path as a PDF, dated now (a window passes
// Sheet_Pdf and Lang, quillon-cli its loaded renderer and the built-in English). Throws EQuillon_Error.
void Write_Fleet_Pdf(const QString &path, const QList<TFleet_Member> &members, const QString &workspaceDir,
                     TSheet_Renderer render, TText_Source texts = English_Text, TPage_Size page = TPage_Size::A4);
