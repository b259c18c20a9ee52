#pragma once

// The converter's drawing in a window: a picture (a screen reader finds a graphic named for what it shows and
// described in the same words as its texts), drawn again when its size, the look or the drawing changes.

#include "USheet.h"

#include <QLabel>

class TConverter_View : public QLabel
{
    Q_OBJECT
public:
    explicit TConverter_View(QWidget *parent = nullptr);

    // The drawing to show, and the name a screen reader gives it.
    void Set_Drawing(const TConverter_Drawing &drawing, const QString &name);
    const TConverter_Drawing &Drawing() const { return Shown; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void Render();

    TConverter_Drawing Shown;
};
