#pragma once

// Where a window goes on the screen, and how large it may be there.

#include <QRect>

class QWidget;

#include <QList>
#include <QMargins>

// Puts a window in the middle of the available area of the screen it is on, its frame (title bar and borders
// the window manager adds) wholly on that area. A window larger than the area (a high scale factor on a small
// screen) is made smaller: a window that may be resized that far keeps its own layout; one that may not scrolls
// its contents inside it at their designed size (never a scroll area inside another). A window framed only
// after it was placed is placed again once its frame is known.
void Place_On_Screen(QWidget *window);
// The area a window's client may take on a screen: the screen's available area less the window's frame.
QRect Room_On_Screen(const QWidget *window);
// The frame the window manager puts round a window: its own once it is framed; before that, the frame of a
// framed window of the program (the desktop frames them alike); none where nothing was framed yet.
QMargins Frame_Margins(const QWidget *window);
// Controls that keep their distance to the right edge of window when it is narrower than it is now (its
// designed width), so that they stay in view: a header's buttons, say.
void Keep_At_Right_Edge(QWidget *window, const QList<QWidget *> &controls);
