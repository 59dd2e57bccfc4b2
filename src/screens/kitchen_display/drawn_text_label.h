#pragma once

#include "screens/kitchen_display/fitted_text.h"

#include <QLabel>
#include <QPixmap>

// A label of plain text drawn once, into a picture, for each text, colour
// and pixel ratio: its repaints (each frame of a shaking card) copy the
// picture, and a text given fitted is not even laid out again. Laying out
// colour emoji costs a good part of a millisecond each, and a plain QLabel
// lays its text out at every repaint and more for its size. A text given
// by setText has its own line breaks for lines and does not wrap.
class DrawnTextLabel : public QLabel {
    Q_OBJECT
public:
    explicit DrawnTextLabel(QWidget* parent = nullptr);

    // Shows `fitted`, its text the label's text().
    void setFitted(FittedText fitted);
    // How often the picture was drawn.
    int drawings() const { return m_drawings; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The text laid out, again when text() or the font changed since.
    const FittedText& fitted() const;
    // Its picture, made again when anything it shows changed.
    const QPixmap& picture() const;

    mutable FittedText m_fitted;
    mutable bool m_fittedStale = true;
    mutable QPixmap m_picture;
    mutable bool m_pictureStale = true;
    mutable int m_drawings = 0;
};
