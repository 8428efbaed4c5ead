#ifndef VESKAR_CAPTCHAIMAGE_H
#define VESKAR_CAPTCHAIMAGE_H

#include <QByteArray>
#include <QString>

// A picture captcha: four characters drawn as strokes, with noise lines and dots, as PNG.
// The glyphs are line segments of our own, so no font and no display are needed. The size is
// the login dialog's picture label, which shows it unscaled.
class CaptchaImage
{
public:
    static const int width = 221;
    static const int height = 61;

    static CaptchaImage generate();

    QString answer() const { return m_answer; }
    QByteArray png() const { return m_png; }

private:
    QString m_answer;
    QByteArray m_png;
};

#endif // VESKAR_CAPTCHAIMAGE_H
