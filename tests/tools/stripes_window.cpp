// A bright window for the compositor tests to put behind the launcher: full
// screen, vertical stripes 20 px wide, yellow and magenta, so that what shows
// through a veil (sharp, blurred or not at all) can be read off a screenshot.
// usage: tilora_stripes_window (any Qt platform)
#include <QApplication>
#include <QPainter>
#include <QWidget>

namespace {
class Stripes : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        for (int x = 0; x < width(); x += 40) {
            painter.fillRect(x, 0, 20, height(), QColor(255, 255, 0));
            painter.fillRect(x + 20, 0, 20, height(), QColor(255, 0, 255));
        }
    }
};
}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    Stripes window;
    window.setWindowTitle("stripes");
    window.showFullScreen();
    return application.exec();
}
