// The yardstick of the start-up benchmark: the least a Qt Widgets program does to show a window
// of the main window's size, built with the same compiler, flags and Qt as the client.
#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(859, 613);
    window.show();
    return QApplication::exec();
}
