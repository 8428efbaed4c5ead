/*
 * Streams through a Designer form once and resolves one widget's rectangle to window coordinates.
 * Two stacks grow and shrink together with the open widget elements, one holding names, the other
 * accumulated offsets. Since offsets are inherited on the way down, a widget's geometry has to
 * stand before its child widgets in the form.
 */
#include "tests/support/FormGeometry.h"

#include <QFile>
#include <QStack>
#include <QXmlStreamReader>

namespace {

// The <rect> of a geometry property, the reader standing on its <property> element.
QRect readRect(QXmlStreamReader &xml)
{
    QRect rect;
    while (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("rect")) {
            xml.skipCurrentElement();
            continue;
        }
        while (xml.readNextStartElement()) {
            const QStringRef name = xml.name();
            const int value = xml.readElementText().toInt();
            // moveLeft() and moveTop() keep the size, so position and size may come in any order.
            if (name == QLatin1String("x"))
                rect.moveLeft(value);
            else if (name == QLatin1String("y"))
                rect.moveTop(value);
            else if (name == QLatin1String("width"))
                rect.setWidth(value);
            else if (name == QLatin1String("height"))
                rect.setHeight(value);
        }
    }
    return rect;
}

} // namespace

QRect formWidgetRect(const QString &form, const QString &objectName)
{
    QFile file(QStringLiteral(VESKAR_SOURCE_DIR "/") + form);
    if (!file.open(QIODevice::ReadOnly))
        return QRect();
    QXmlStreamReader xml(&file);
    // Offsets of the enclosing widgets; the window itself (the outermost) counts as the origin.
    QStack<QPoint> origins;
    QStack<QString> names;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == QLatin1String("widget")) {
            origins.pop();
            names.pop();
        }
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("widget")) {
            // Starts from the parent's offset, which a widget without a geometry of its own passes
            // on unchanged.
            origins.push(origins.isEmpty() ? QPoint() : origins.top());
            names.push(xml.attributes().value("name").toString());
        } else if (xml.name() == QLatin1String("property") && !origins.isEmpty()
            && xml.attributes().value("name") == QLatin1String("geometry")) {
            const QRect own = readRect(xml);
            const bool window = origins.size() == 1;
            const QPoint parent = origins.size() > 1 ? origins.at(origins.size() - 2) : QPoint();
            // With a group at (100, 50) in the window and a button at (10, 20) in the group,
            // parent is (100, 50) and the result starts at (110, 70).
            if (names.top() == objectName)
                return window ? QRect(QPoint(), own.size()) : own.translated(parent);
            if (!window)
                origins.top() = parent + own.topLeft();
        }
    }
    // Also reached when the XML is malformed or the widget has no geometry.
    return QRect();
}
