// The baseline of the start-up bench: one main window with six dock widgets, shown, ended
// when the event loop is first about to block with nothing queued.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QTreeView>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QMainWindow window;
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
                     [] { QCoreApplication::quit(); });
    return application.exec();
}
