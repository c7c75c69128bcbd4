// The toolkit's floor of a showing: a Qt Widgets program whose one window
// covers the screen and shows one label.
#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QScreen>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("Tilora"));
    label.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    label.setAlignment(Qt::AlignCenter);
    QFont font = label.font();
    font.setPointSize(48);
    label.setFont(font);
    label.setGeometry(app.primaryScreen()->geometry());
    label.show();
    return app.exec();
}
