#ifndef VESKAR_PICTUREPRELOAD_H
#define VESKAR_PICTUREPRELOAD_H

#include <QImage>
#include <QSemaphore>
#include <QString>
#include <QStringList>

#include <vector>

// Decodes pictures on worker threads while the application starts and hands them to the pixmap
// cache under the key a style sheet's url() looks them up by, so a window's first paint does not
// wait for the decoding. A picture that does not decode is left to be loaded as usual.
class PicturePreload
{
public:
    // Starts decoding at once; only once the application object exists, as a picture reader
    // looks up image plugins along the library paths that object sets up.
    explicit PicturePreload(const QStringList &paths);
    ~PicturePreload();
    PicturePreload(const PicturePreload &) = delete;
    PicturePreload &operator=(const PicturePreload &) = delete;

    // On the GUI thread, with the application object: waits for the workers and puts every
    // decoded picture in QPixmapCache. Once only.
    void install();

    // One picture read as the workers read it: in the format its name says. A reader left to
    // find the format asks every image plugin, and so loads each one, on the way to the first
    // paint.
    static QImage read(const QString &path);

private:
    struct Picture
    {
        QString path;
        QImage image; // written by one worker, read after it released `decoded`
    };
    void decode(std::vector<int> indexes);
    void waitForWorkers();

    std::vector<Picture> pictures;
    QSemaphore decoded;
    int workers = 0;
};

#endif // VESKAR_PICTUREPRELOAD_H
