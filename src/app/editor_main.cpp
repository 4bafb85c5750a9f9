// The editor: a window with the view area to the right of the edit panel, below the toolbar.
#include <QApplication>
#include <QPainter>
#include <QWidget>

namespace {

class ViewWindow : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    // The empty view: grey until a model is loaded.
    painter.fillRect(QRect(192, 48, width() - 192, height() - 48), QColor(0xC0, 0xC0, 0xC0));
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ViewWindow window;
  window.setWindowTitle("");
  window.resize(800, 576);
  window.show();
  return app.exec();
}
