// Renders the program's scalable icon as a square PNG of the given size, for the icon theme
// folders that want pixel sizes.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <iostream>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc != 4) {
        std::cerr << "Usage: brix-iconrender ICON.svg SIZE OUT.png\n";
        return 2;
    }
    QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
    const int size = QString::fromLatin1(argv[2]).toInt();
    if (!svg.isValid() || size <= 0 || size > 4096) {
        std::cerr << "brix-iconrender: cannot render " << argv[1] << " at " << argv[2] << '\n';
        return 1;
    }
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    svg.render(&painter);
    painter.end();
    if (!image.save(QString::fromLocal8Bit(argv[3]), "PNG")) {
        std::cerr << "brix-iconrender: cannot write " << argv[3] << '\n';
        return 1;
    }
    return 0;
}
