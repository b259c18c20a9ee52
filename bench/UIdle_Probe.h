#pragma once

// Tells the benchmark runner when a program's window is shown and idle: after the window's first paint, a
// zero-delay timer runs once the pending events are handled; it prints "IDLE <steady clock in ns>" on
// standard output and ends the process at once. Nothing after that point is measured, and ending there keeps
// each program's clean-up (and the program's settings file written at its end) out of the next start.
//
// The yardsticks' windows have the main window's size, so that every program fills, paints and hands the
// display server as many pixels. The program's probe checks that its main window still has that size: one that
// grew or shrank ends the start without an IDLE line, naming both sizes, until the size here follows it.

#include <QCoreApplication>
#include <QEvent>
#include <QSize>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>

inline constexpr QSize Main_Window_Size(694, 562);

class TIdle_Probe : public QObject
{
public:
    explicit TIdle_Probe(QWidget *window, QSize expected = QSize()) : QObject(window), Expected(expected)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !Painted) {
            Painted = true;
            const QSize size = static_cast<QWidget *>(watched)->size();
            if (Expected.isValid() && size != Expected) {
                std::fprintf(stderr, "the main window is %dx%d, the yardsticks' window %dx%d: set Main_Window_Size\n",
                             size.width(), size.height(), Expected.width(), Expected.height());
                std::_Exit(1);
            }
            QTimer::singleShot(0, this, [] {
                const auto now = std::chrono::steady_clock::now().time_since_epoch();
                std::printf("IDLE %lld\n",
                            static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
                std::fflush(stdout);
                std::_Exit(0);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QSize Expected;
    bool Painted = false;
};
