// The yardstick of the start-up benchmark (bench_startup.cpp): a bare Qt
// window of the main window's size, nothing in it, that ends once it has
// been painted for the first time.
#include "shell/firstpaint.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.resize(886, 630);
    new QuitAfterFirstPaint(&window);
    window.show();
    return app.exec();
}
