// Every window of the program wholly on the screen's available area, frame included, whatever the screen and
// the scale factor; the main window's header buttons and every dialog's OK and Cancel in view without
// scrolling; no scroll area inside another; pictures drawn at the device pixel ratio. scripts/test_screens.sh
// runs it under Xvfb and a window manager on screens of several sizes and at several QT_SCALE_FACTOR values;
// offscreen it checks the platform's one screen.

#include "UWindow_Test_Support.h"

#include "UAbout.h"
#include "UBoot.h"
#include "UFleet_Update.h"
#include "UHistory.h"
#include "UNew_Project.h"
#include "UOpenConf.h"
#include "UParGen.h"
#include "UScreen_Place.h"
#include "USoftOptions.h"

#include <QPushButton>
#include <QScreen>
#include <QScrollArea>

using namespace Qt::StringLiterals;

class Test_UScreen_Fit : public QObject
{
    Q_OBJECT

private slots:
    void Every_window_lies_wholly_on_the_screen()
    {
        TProgram_Fixture program;
        // As the program shows its main window (Run_Program).
        program.Main = Create_Program_Windows(program.Dir.path());
        DIRevevoriVezaDiva *main = program.Main.get();
        Place_On_Screen(main);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        const QRect room = main->screen()->availableGeometry();
        qInfo("screen %dx%d at a device pixel ratio of %g", room.width(), room.height(), main->devicePixelRatioF());

        QStringList off;
        const auto check = [&off, room](QWidget *window) {
            // The window manager frames a window a little after it shows; the window is placed again then. The
            // toolkit may read a frame while the window manager reparents the window, and keep that reading (no
            // rectangle round the window at all): the frame is then the one the desktop put round the others.
            const auto frameOf = [window] { return window->geometry() + Frame_Margins(window); };
            (void)QTest::qWaitFor([&] { return room.contains(frameOf()); }, 2000);
            const QRect frame = frameOf();
            if (!room.contains(frame))
                off.append(u"%1 at %2,%3 %4x%5 (client %6x%7, %8)"_s.arg(window->objectName())
                               .arg(frame.x())
                               .arg(frame.y())
                               .arg(frame.width())
                               .arg(frame.height())
                               .arg(window->width())
                               .arg(window->height())
                               .arg(window->isVisible() ? u"shown"_s : u"hidden"_s));
            // A window smaller than its contents scrolls them: nothing is out of reach.
            if (auto *area = window->findChild<QScrollArea *>(); area && area->widget()) {
                const QSize content = area->widget()->size();
                if ((content.width() > area->viewport()->width() &&
                     area->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff) ||
                    (content.height() > area->viewport()->height() &&
                     area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff))
                    off.append(window->objectName() + u": contents out of reach"_s);
            }
            for (QScrollArea *area : window->findChildren<QScrollArea *>()) {
                for (QWidget *outer = area->parentWidget(); outer && outer != window; outer = outer->parentWidget()) {
                    if (qobject_cast<QScrollArea *>(outer))
                        off.append(window->objectName() + u": "_s + area->objectName() + u" scrolls inside "_s +
                                   outer->objectName());
                }
            }
            // The buttons that close a window or open the others are seen whole without scrolling.
            for (const QString &name : {u"Btn_OK"_s, u"Btn_Cancel"_s, u"Btn_Info"_s, u"Btn_Opz"_s, u"Btn_Close"_s}) {
                auto *button = window->findChild<QPushButton *>(name);
                if (!button || button->window() != window || button->isHidden())
                    continue;
                const QRect place(button->mapTo(window, QPoint()), button->size());
                if (!window->rect().contains(place) || button->visibleRegion().boundingRect() != button->rect())
                    off.append(window->objectName() + u": "_s + name + u" out of view"_s);
            }
        };
        check(main);
        for (QDialog *dialog :
             std::initializer_list<QDialog *>{main->FNew_Project, main->FOpenConf, main->FParGen, main->FBoot,
                                              main->FSoftOptions, main->FAbout, main->FHistory,
                                              main->FFleet_Update}) {
            dialog->show();
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
            check(dialog);
            dialog->hide();
        }
        QVERIFY2(off.isEmpty(), qPrintable(off.join(u"; "_s)));

        // The pictures are drawn at the screen's pixel density, not scaled up from their size in pixels.
        auto *button = main->findChild<QPushButton *>(u"Btn_New"_s);
        const qreal ratio = main->devicePixelRatioF();
        const QPixmap picture = button->icon().pixmap(button->iconSize(), ratio);
        QCOMPARE(picture.width(), qRound(button->iconSize().width() * ratio));
    }
};

QUILLON_WINDOW_TEST_MAIN(Test_UScreen_Fit)
#include "test_UScreen_Fit.moc"
