#ifndef VESKAR_PORTRAIT_H
#define VESKAR_PORTRAIT_H

#include <QColor>
#include <QPointF>
#include <QRectF>

class QPainter;
class QPainterPath;

// A drawn, plainly synthetic head-and-shoulders portrait, the stand-in for a customer's face in
// the camera and card reader simulators. It is laid out on a 480 x 640 reference sheet and
// scaled into any target.
class Portrait
{
public:
    struct Look
    {
        QColor skin;
        QColor hair;
        QColor shirt;
        QColor backgroundTop;
        QColor backgroundBottom;
        bool longHair;
        bool shirtCollar;
        QPointF focus; // point of the reference sheet put at the target's centre
        qreal zoom; // 1 fills the target with the whole sheet
    };

    explicit Portrait(const Look &look);

    void draw(QPainter &p, const QRectF &target) const;

private:
    void background(QPainter &p) const;
    void hairBehind(QPainter &p) const;
    void body(QPainter &p) const;
    void head(QPainter &p) const;
    void hairFront(QPainter &p) const;
    void eyes(QPainter &p) const;
    void eye(QPainter &p, QPointF centre) const;
    void brows(QPainter &p) const;
    void noseAndMouth(QPainter &p) const;

    QColor shade(int darker) const;

    Look m_look;
};

#endif // VESKAR_PORTRAIT_H
