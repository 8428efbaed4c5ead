#ifndef VESKAR_CAPTCHADATA_H
#define VESKAR_CAPTCHADATA_H

#include <QImage>
#include <QString>

#include <optional>

// The "data" of a captcha reply: "ID,BASE64" with exactly one comma. The picture is null when
// it does not load (or is over PictureLoader's bound); the id is taken all the same.
struct CaptchaData
{
    QString id;
    QImage picture;

    // Nothing when the text is not of two pieces.
    static std::optional<CaptchaData> parse(const QString &data);
};

#endif // VESKAR_CAPTCHADATA_H
