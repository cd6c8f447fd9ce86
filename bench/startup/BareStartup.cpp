// The baseline of the start-up bench: one main window with six dock widgets, shown and
// drawn, ended when the event loop is next about to block after its first paint.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QTreeView>

namespace {

// Notes its first paint: the console's figure holds the drawing of its frame, so the
// baseline's holds the drawing of its window.
class Window : public QMainWindow
{
public:
    bool painted = false;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        painted = true;
        QMainWindow::paintEvent(event);
    }
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    Window window;
    window.setWindowTitle(QStringLiteral("Bare"));
    window.setCentralWidget(new QLabel(QStringLiteral("central")));
    const Qt::DockWidgetArea areas[] = {Qt::LeftDockWidgetArea,  Qt::LeftDockWidgetArea,   Qt::RightDockWidgetArea,
                                        Qt::RightDockWidgetArea, Qt::BottomDockWidgetArea, Qt::BottomDockWidgetArea};
    int n = 0;
    for (Qt::DockWidgetArea area : areas) {
        auto* dock = new QDockWidget(QStringLiteral("Pane %1").arg(++n), &window);
        dock->setObjectName(dock->windowTitle());
        dock->setWidget(new QTreeView(dock));
        window.addDockWidget(area, dock);
    }
    window.resize(1024, 768);
    window.show();
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &application,
                     [&window] {
                         if (window.painted)
                             QCoreApplication::quit();
                     });
    return application.exec();
}
