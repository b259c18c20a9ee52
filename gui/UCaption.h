#pragma once

// Captions fitted to their room, and the names and descriptions screen readers read.

#include <QFont>
#include <QString>

#include <span>

class QLabel;
class QLineEdit;
class QWidget;

// Marks a button whose caption the style drew elided, so that its tooltip can show the whole caption.
inline constexpr char Caption_Elided_Property[] = "captionElided";

// A link label (named LL_...) keeps the text format it was given; every other label shows plain text.
bool Is_Link_Label(const QLabel *label);

// Captions that do not fit their room (a translation longer than the English text) first shrink their font a
// pixel at a time down to this readable floor, and only then are elided with "…".
inline constexpr int Caption_Floor_Pixel_Size = 8;

struct TCaption_Fit
{
    QFont Font;   // the font to draw with: the given one, or a smaller one that makes the text fit
    QString Text; // the text to draw: whole, or elided when even the floor size is too wide
    bool Elided = false;
};
// How text written in font fits into width pixels (each line of a text of several lines on its own). A width
// of 0 or less means no limit.
// With mnemonics, an "&" is a mark that is not drawn (see Without_Mnemonic).
TCaption_Fit Fit_Caption(const QFont &font, const QString &text, int width, Qt::TextElideMode mode = Qt::ElideRight,
                         bool mnemonics = false);

// Sets a label's text and sizes the label to it. Labels show their text as written (plain text); only link
// labels (named LL_...) keep the text format they were given, and a label with a buddy takes "&" as the mark of
// its mnemonic. A caption wider than the label's room is fitted
// (Fit_Caption); the tooltip of an elided caption shows the whole text (Shown_Tooltip).
void Set_Caption(QLabel *label, const QString &text);
// The room of a label's caption, in pixels, and where it is elided. Without it, a label of a sized parent may
// reach the parent's right edge less a small margin.
void Set_Caption_Room(QLabel *label, int width, Qt::TextElideMode mode = Qt::ElideRight);
// The tooltip a widget shows: its own hint, after its whole caption when the caption was drawn elided.
QString Shown_Tooltip(const QWidget *widget);

// Keyboard mnemonics. In the caption of a button, check box, tab or field label "&" marks the letter that
// Alt+letter presses and "&&" stands for one "&", whether the caption comes from the language table or from
// With_Mnemonics.
// The letter a caption marks itself, case-folded; a null QChar when it marks none.
QChar Mnemonic_Of(const QString &caption);
// The caption as it is shown: "&&" becomes "&", a lone "&" goes.
QString Without_Mnemonic(const QString &caption);
// The mnemonics of one window's captions. A caption that marks its own letter keeps it; every other one is
// marked at the first letter no other caption holds, the starts of its words before the rest (all captions are
// given a word start, where one is free, before any takes a letter inside a word). The captions with the fewest
// letters to choose from choose first, the others in the order given. A caption left without a free letter takes
// one from a caption that can move to another, so that every caption is marked where the letters allow it.
// Letters match without regard to case.
QStringList With_Mnemonics(const QStringList &captions);
// Marks the captions of a window's buttons, check boxes, tabs and labels with a buddy (With_Mnemonics), so that
// no two of the window's controls share a letter. A label captioned again with the text it had keeps its letter.
void Assign_Mnemonics(QWidget *window);

// Names and descriptions for screen readers (what the desktop's accessibility interface reads).
// The text a label shows, whole (also when it is drawn elided), without the blanks and colon that end it.
QString Label_Name(const QLabel *label);
// control is named by the label beside it, which becomes its buddy: Alt and the label's mnemonic reach it, and
// some screen readers read a control's label from there.
void Name_By_Label(QWidget *control, QLabel *label);
// The four octet fields of an address named from pattern ("%1, byte %2 of 4": the field's name, the
// octet's number); label, when given, is the address's caption, whose letter reaches the first octet.
void Name_Octets(std::span<QLineEdit *const, 4> octets, const QString &field, const QString &pattern,
                 QLabel *label = nullptr);
// Once a window's captions and hints are set (at creation and at each change of language): its controls get
// their mnemonics (Assign_Mnemonics), the hint of each control becomes its description, and a button that
// shows only its picture is named by its hint.
void Describe_Controls(QWidget *window);
