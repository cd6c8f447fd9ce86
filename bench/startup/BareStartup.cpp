// The baselines of the start-up bench, each shown and drawn and ended when the event loop
// is next about to block after its first paint: one main window with six dock widgets, or
// with --dialog one dialog of a login's controls (the console's idle login dialog's kind).
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDockWidget>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

class Dialog : public QDialog
{
public:
    bool painted = false;

    Dialog()
    {
        setWindowTitle(QStringLiteral("Login"));
        auto* form = new QFormLayout;
        for (const char* label : {"Naming service:", "Server:", "User:"}) {
            auto* combo = new QComboBox(this);
            combo->setEditable(std::strcmp(label, "Naming service:") == 0);
            combo->addItem(QStringLiteral("LOCALHOST"));
            form->addRow(QString::fromLatin1(label), combo);
        }
        auto* password = new QLineEdit(this);
        password->setEchoMode(QLineEdit::Password);
        form->addRow(QStringLiteral("Password:"), password);
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(form);
        for (const char* text : {"Log in as system administrator", "Log in automatically"})
            layout->addWidget(new QCheckBox(QString::fromLatin1(text), this));
        for (const char* text : {"Status: Connected.", "Client version: 1.0", "Server version: 1.0"})
            layout->addWidget(new QLabel(QString::fromLatin1(text), this));
        auto* buttons = new QHBoxLayout;
        for (const char* text : {"Login", "Close", "Preferences"})
            buttons->addWidget(new QPushButton(QString::fromLatin1(text), this));
        layout->addLayout(buttons);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        painted = true;
        QDialog::paintEvent(event);
    }
};

// Where the console's report goes (KEZ_STARTUP_REPORT_FILE): the moment the program is idle,
// "Idle <nanoseconds of the steady clock>", as the console writes it.
void WriteIdle()
{
    const char* path = std::getenv("KEZ_STARTUP_REPORT_FILE");
    if (!path || !*path)
        return;
    if (FILE* file = std::fopen(path, "w")) {
        std::fprintf(file, "Idle %lld\n",
                     static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                std::chrono::steady_clock::now().time_since_epoch())
                                                .count()));
        std::fclose(file);
    }
}

// Quits when the event loop is next about to block once window has painted.
template <class W> int RunUntilPainted(QApplication& application, W& window)
{
    window.show();
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &application,
                     [&window] {
                         if (window.painted)
                             QCoreApplication::quit();
                     });
    const int code = application.exec();
    WriteIdle();
    return code;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--dialog") == 0) {
        Dialog dialog;
        return RunUntilPainted(application, dialog);
    }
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
    return RunUntilPainted(application, window);
}
