#include "capture/PhotoSteps.h"

#include "capture/JpegReader.h"
#include "core/ConsoleLine.h"
#include "platform/WorkingFiles.h"
#include "service/PictureLoader.h"

#include <QBuffer>
#include <QByteArray>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

namespace photoSteps {

const char cardPhotoFile[] = "zp1.jpg";
const char livePhotoFile[] = "zp2.jpg";

QString absolutePath(const char *file)
{
    return QFileInfo(QString::fromLatin1(file)).absoluteFilePath();
}

QImage fromBase64(const QString &text)
{
    // Qt's decoder skips the characters outside the alphabet, line breaks among them. The text
    // comes from the camera control or the service: its size is checked before decoding.
    const QByteArray bytes = QByteArray::fromBase64(text.toLatin1());
    if (!PictureLoader::isWithinBound(bytes))
        return QImage();
    const QImage photo = jpegReader::read(bytes);
    return photo.isNull() ? PictureLoader::load(bytes) : photo;
}

QImage fitted(const QImage &picture, const QSize &size)
{
    if (picture.isNull())
        return picture;
    return picture.scaled(size, Qt::KeepAspectRatio, Qt::FastTransformation);
}

bool save(const QImage &picture, const char *file)
{
    if (picture.isNull())
        return false;
    // Written beside it and renamed over it: a link planted as the photo file is replaced, and
    // the file it pointed to stays as it was.
    const QString path = QString::fromLatin1(file);
    QString temporary;
    {
        QTemporaryFile written(path + QStringLiteral(".XXXXXX"));
        if (!written.open() || !picture.save(&written, QFileInfo(path).suffix().toLatin1())
            || !written.flush())
            return false;
        written.setAutoRemove(false);
        temporary = written.fileName();
    } // Closed only here (its close() keeps the file open): Windows renames no open file.
    const bool wasLink = QFileInfo(path).isSymLink();
    if (!workingFiles::replace(temporary, path)) {
        QFile::remove(temporary);
        return false;
    }
    if (wasLink)
        consoleLine("photo file was a link, replaced by a file: ", absolutePath(file));
    return true;
}

QString jpegBase64(const QImage &picture)
{
    if (picture.isNull())
        return QString();
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "jpg");
    return QString::fromLatin1(jpeg.toBase64());
}

QString withoutLineBreaks(QString text)
{
    static const QRegularExpression lineBreaks(QStringLiteral("[\r\n]"));
    return text.remove(lineBreaks);
}

} // namespace photoSteps
