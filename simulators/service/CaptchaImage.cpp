/*
 * Draws a random four-character answer as line strokes over a noisy light background and keeps it
 * with the picture encoded as PNG. One glyph table serves both the choice of characters and their
 * drawing, so an answer holds only what can be drawn. generate() picks the answer, lays the noise
 * down first and the glyphs over it, then encodes the finished image. One random generator is
 * handed through the whole run.
 */
#include "simulators/service/CaptchaImage.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>

#include <map>
#include <vector>

namespace {

// Each glyph is a list of strokes on a 4 x 6 grid. Characters that read alike (0 O D, 1 I L,
// 2 Z, 5 S, 8 B, U V) are left out.
using Stroke = std::vector<QPointF>;
using Glyph = std::vector<Stroke>;

// Built on the first call and shared by later ones. Coordinates run 0 to 4 across and 0 to 6 down,
// with y growing downwards as in QPainter. A new entry also widens the choice in randomAnswer(); a
// stroke needs at least two points to leave a line.
const std::map<QChar, Glyph> &glyphs()
{
    static const std::map<QChar, Glyph> table = {
        { 'A', { { { 0, 6 }, { 2, 0 }, { 4, 6 } }, { { 1, 3.5 }, { 3, 3.5 } } } },
        { 'C',
            { { { 4, 1 }, { 3, 0 }, { 1, 0 }, { 0, 1 }, { 0, 5 }, { 1, 6 }, { 3, 6 },
                { 4, 5 } } } },
        { 'E', { { { 4, 0 }, { 0, 0 }, { 0, 6 }, { 4, 6 } }, { { 0, 3 }, { 3, 3 } } } },
        { 'F', { { { 4, 0 }, { 0, 0 }, { 0, 6 } }, { { 0, 3 }, { 3, 3 } } } },
        { 'H', { { { 0, 0 }, { 0, 6 } }, { { 4, 0 }, { 4, 6 } }, { { 0, 3 }, { 4, 3 } } } },
        { 'K', { { { 0, 0 }, { 0, 6 } }, { { 4, 0 }, { 0, 3.5 } }, { { 1.4, 2.5 }, { 4, 6 } } } },
        { 'M', { { { 0, 6 }, { 0, 0 }, { 2, 3 }, { 4, 0 }, { 4, 6 } } } },
        { 'N', { { { 0, 6 }, { 0, 0 }, { 4, 6 }, { 4, 0 } } } },
        { 'P', { { { 0, 6 }, { 0, 0 }, { 3, 0 }, { 4, 1 }, { 4, 2 }, { 3, 3 }, { 0, 3 } } } },
        { 'R',
            { { { 0, 6 }, { 0, 0 }, { 3, 0 }, { 4, 1 }, { 4, 2 }, { 3, 3 }, { 0, 3 } },
                { { 2, 3 }, { 4, 6 } } } },
        { 'T', { { { 0, 0 }, { 4, 0 } }, { { 2, 0 }, { 2, 6 } } } },
        { 'W', { { { 0, 0 }, { 1, 6 }, { 2, 2 }, { 3, 6 }, { 4, 0 } } } },
        { 'X', { { { 0, 0 }, { 4, 6 } }, { { 4, 0 }, { 0, 6 } } } },
        { 'Y', { { { 0, 0 }, { 2, 3 }, { 4, 0 } }, { { 2, 3 }, { 2, 6 } } } },
        { '3',
            { { { 0, 0 }, { 4, 0 }, { 2, 2.5 }, { 3, 2.5 }, { 4, 3.5 }, { 4, 5 }, { 3, 6 },
                { 1, 6 }, { 0, 5 } } } },
        { '4', { { { 3, 6 }, { 3, 0 }, { 0, 4 }, { 4, 4 } } } },
        { '6',
            { { { 4, 0 }, { 1, 0 }, { 0, 1 }, { 0, 5 }, { 1, 6 }, { 3, 6 }, { 4, 5 }, { 4, 4 },
                { 3, 3 }, { 0, 3 } } } },
        { '7', { { { 0, 0 }, { 4, 0 }, { 1.5, 6 } } } },
        { '9',
            { { { 0, 6 }, { 3, 6 }, { 4, 5 }, { 4, 1 }, { 3, 0 }, { 1, 0 }, { 0, 1 }, { 0, 2 },
                { 1, 3 }, { 4, 3 } } } },
    };
    return table;
}

QString randomAnswer(QRandomGenerator &random)
{
    const auto &table = glyphs();
    QString answer;
    for (int i = 0; i < 4; ++i) {
        auto it = table.begin();
        // A map has no random access, so the iterator is walked to the chosen entry. The same
        // character may come up more than once.
        std::advance(it, random.bounded(int(table.size())));
        answer.append(it->first);
    }
    return answer;
}

QColor darkColor(QRandomGenerator &random)
{
    // Each channel is 20 to 139, well below the background's 230 to 255, so strokes and noise
    // stand out from it.
    return QColor(random.bounded(20, 140), random.bounded(20, 140), random.bounded(20, 140));
}

void drawNoise(QPainter &painter, QRandomGenerator &random)
{
    for (int i = 0; i < 150; ++i) {
        painter.setPen(QPen(darkColor(random), random.bounded(1, 3)));
        painter.drawPoint(
            random.bounded(CaptchaImage::width), random.bounded(CaptchaImage::height));
    }
    for (int i = 0; i < 5; ++i) {
        painter.setPen(QPen(darkColor(random), 1.5));
        painter.drawLine(random.bounded(CaptchaImage::width), random.bounded(CaptchaImage::height),
            random.bounded(CaptchaImage::width), random.bounded(CaptchaImage::height));
    }
}

void drawGlyph(QPainter &painter, QRandomGenerator &random, QChar c, int slot)
{
    const qreal unit = 6.0;
    painter.save();
    // Four slots of 48 across the picture; each glyph is 24 x 36 before it turns.
    painter.translate(26 + slot * 48 + random.bounded(8), 9 + random.bounded(9));
    // Turns about the glyph's top left corner by -15 to 14 degrees. The last slot starts at x 170
    // to 177 and y 9 to 17, so an unturned glyph ends by x 201 and y 53, which leaves the 221 x 61
    // picture a margin for the turn.
    painter.rotate(random.bounded(30) - 15);
    painter.setPen(QPen(darkColor(random), 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (const Stroke &stroke : glyphs().at(c)) {
        QPainterPath path(stroke.front() * unit);
        for (size_t i = 1; i < stroke.size(); ++i)
            path.lineTo(stroke[i] * unit);
        painter.drawPath(path);
    }
    // Without this the next glyph's translation and rotation would add to this one's.
    painter.restore();
}

} // namespace

CaptchaImage CaptchaImage::generate()
{
    QRandomGenerator &random = *QRandomGenerator::global();
    CaptchaImage captcha;
    captcha.m_answer = randomAnswer(random);

    QImage image(width, height, QImage::Format_RGB32);
    // A new QImage holds undefined pixels until it is filled.
    image.fill(QColor(240 + random.bounded(16), 240 + random.bounded(16), 230));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    drawNoise(painter, random);
    for (int i = 0; i < captcha.m_answer.size(); ++i)
        drawGlyph(painter, random, captcha.m_answer[i], i);
    // Drawing must be over before the image is encoded below.
    painter.end();

    QBuffer buffer(&captcha.m_png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return captcha;
}
