// The second yardstick of the start-up benchmark (bench_startup.cpp): what
// the main window shows, built in plain Qt with none of the program's code.
// The same size, menu bar (two menus), panel of eleven series buttons and web
// label, in the same fonts; no tables, settings, translation or pictures.
// It ends once it has been painted for the first time, as the program does
// under --quit-after-first-paint. What the program takes beyond this window
// is what its own start-up costs; the rest is the toolkit's for the text and
// widgets the window shows.
#include "shell/firstpaint.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>

namespace {

QFont face(const char* family, int pointSize = -1)
{
    QFont f;
    f.setFamilies({QString::fromLatin1(family), QStringLiteral("WenQuanYi Micro Hei")});
    if (pointSize > 0)
        f.setPointSize(pointSize);
    return f;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Corvane(1.0)"));
    window.setFont(face("Liberation Serif"));

    auto* menus = new QMenuBar(&window);
    window.setMenuBar(menus);
    QMenu* language = menus->addMenu(QStringLiteral("Language"));
    for (const char* item : {"English", "Chinese"})
        language->addAction(QString::fromLatin1(item))->setCheckable(true);
    QMenu* unit = menus->addMenu(QStringLiteral("Unit"));
    for (const char* item : {"SI", "Imperial"})
        unit->addAction(QString::fromLatin1(item))->setCheckable(true);

    auto* client = new QWidget(&window);
    client->setFixedSize(886, 608);
    window.setCentralWidget(client);
    auto* panel = new QFrame(client);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setAutoFillBackground(true);
    panel->setGeometry(716, 20, 154, 552);
    const QFont buttonFont = face("Liberation Serif", 12);
    int row = 0;
    for (const char* caption : {"VD5", "ZF", "JZ", "GQ", "WYII-PLUS", "KJ", "DZ", "GQII", "GW", "YD", "VD8"}) {
        auto* b = new QPushButton(QString::fromLatin1(caption), panel);
        b->setFont(buttonFont);
        b->setGeometry(12, 12 + row++ * 48, 130, 40);
        b->setEnabled(row < 11);  // the last is disabled
    }

    auto* web = new QLabel(QStringLiteral("www.corvane.example"), client);
    QFont webFont = face("Liberation Sans");
    webFont.setUnderline(true);
    web->setFont(webFont);
    QPalette blue = web->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 160));
    web->setPalette(blue);
    web->setAutoFillBackground(true);
    web->setMargin(3);
    web->adjustSize();
    web->move(870 - web->width(), 580);

    window.layout()->setSizeConstraint(QLayout::SetFixedSize);
    new QuitAfterFirstPaint(&window);
    window.show();
    return app.exec();
}
