#ifndef VESKAR_PREVIEWSCENE_H
#define VESKAR_PREVIEWSCENE_H

#include <QColor>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>

#include <memory>

// A mock-up of a window: the pictures placed as the style sheets place them, and stand-ins for
// the widgets drawn over them, so the artwork can be judged in place. Coordinates are the
// window's; the scene keeps a margin of desktop around it to show the translucent corners.
class PreviewScene
{
public:
    enum class Fill { Background, Border }; // background-image is not scaled, border-image is

    PreviewScene(QSize windowSize, const QHash<QString, QImage> &pictures);
    ~PreviewScene();

    void picture(const QRect &r, const QString &name, Fill fill = Fill::Background);
    void photo(const QRect &r, const QString &name);
    void label(const QRect &r, const QString &text, qreal points, bool bold,
        const QColor &colour = Qt::white, int align = Qt::AlignLeft | Qt::AlignVCenter);
    void lineEdit(const QRect &r, const QString &text = {});
    void button(const QRect &r, const QString &text, const QColor &border, int radius);
    void outline(const QRect &r, const QColor &colour, int width);
    void fill(const QRect &r, const QColor &colour);
    void qrCode(const QRect &r, quint32 seed);

    QImage result();

private:
    QImage m_image;
    std::unique_ptr<QPainter> m_painter;
    const QHash<QString, QImage> &m_pictures;
};

#endif // VESKAR_PREVIEWSCENE_H
