#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brambole"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Brambole"));
    window.resize(1100, 680);
    window.show();
    return app.exec();
}
