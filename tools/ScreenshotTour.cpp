// Renders the main scenes of the editor into PNG files for a visual check:
//   screenshot_tour OUTDIR [WIDTHxHEIGHT]
// Run it under xvfb-run; it uses a throwaway application home and the demo
// database.
#include "settings/AppPaths.h"
#include "store/HomeSeeding.h"
#include "shell/MainWindow.h"
#include "db/ProcessLocale.h"
#include "document/QueryDocument.h"
#include "document/ResultPanes.h"
#include "editor/SqlEditor.h"
#include "connections/ConnectionDialog.h"
#include "connections/ConnectionManager.h"
#include "common/ReviewDialog.h"
#include "common/Theme.h"
#include "document/ResultEditing.h"
#include "document/ResultGrid.h"
#include "edit/SaveStatements.h"
#include "editing/GridEditor.h"
#include "options/OptionsDialog.h"
#include "shell/KeyMap.h"
#include "shell/ShortcutsDialog.h"

#include <QListWidget>
#include <QTableView>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

namespace {
void settle(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
}
void waitRun(QueryDocument* d) {
    QElapsedTimer t;
    t.start();
    while (d->isRunning() && t.elapsed() < 20000) QApplication::processEvents(QEventLoop::AllEvents, 20);
    settle(200);
}
void shot(QWidget* w, const QString& path) {
    settle(150);
    w->grab().save(path);
}
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral("1.0"));
    db::useUtf8Ctype();
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QSize size(1280, 800);
    if (argc > 2) {
        const QStringList wh = QString::fromLocal8Bit(argv[2]).split(QLatin1Char('x'));
        size = QSize(wh.value(0).toInt(), wh.value(1).toInt());
    }
    QDir().mkpath(out);
    QTemporaryDir home;
    AppPaths::set(home.path());
    store::ensureSeeded();

    MainWindow w;
    w.resize(size);
    w.show();
    settle(300);
    QueryDocument* a = w.activeDocument();
    a->setConnection(store::demoConnectionString(), store::demoConnectionName());
    a->editor()->setText(QStringLiteral("-- Orders of the last quarter with their customers\r\n"
                                        "SELECT o.id, c.name, c.city, o.ordered_on, o.status, t.total\r\n"
                                        "FROM orders o\r\nJOIN customers c ON c.id = o.customer_id\r\n"
                                        "JOIN order_totals t ON t.order_id = o.id\r\nWHERE o.ordered_on >= '2024-09-01'\r\n"
                                        "ORDER BY o.ordered_on DESC;\r\n\r\nSELECT count(*) AS orders FROM orders;\r\n"));
    a->startExec();
    waitRun(a);
    shot(&w, out + QStringLiteral("/main-grid.png"));

    w.action(QStringLiteral("mnuFileNew"))->trigger();
    QueryDocument* b = w.activeDocument();
    b->setConnection(store::demoConnectionString(), store::demoConnectionName());
    b->setResultsInText(true);
    b->editor()->setText(QStringLiteral("SELECT id, name, price, in_stock\r\nFROM products\r\nWHERE price > 15\r\nORDER BY price DESC;\r\n"));
    b->startExec();
    waitRun(b);
    w.action(QStringLiteral("mnuWindowTileVertical"))->trigger();
    shot(&w, out + QStringLiteral("/two-documents.png"));

    w.mdiArea()->setActiveSubWindow(w.mdiArea()->subWindowList().first());
    w.mdiArea()->subWindowList().first()->showMaximized();
    a->editor()->executeCmd(SqlEditor::Replace);
    settle(200);
    w.grab().save(out + QStringLiteral("/find-replace-main.png"));
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->windowTitle() == QStringLiteral("Find and Replace"))
            top->grab().save(out + QStringLiteral("/find-replace.png"));

    a->editor()->setText(QStringLiteral("SELECT * FROM no_such_table"));
    a->startExec();
    waitRun(a);
    shot(&w, out + QStringLiteral("/error-message.png"));
    {
        ConnectionManager m(&w);
        m.show();
        m.list()->setCurrentRow(0);
        settle(200);
        m.grab().save(out + QStringLiteral("/connection-manager.png"));
        m.toggleWidth();
        settle(200);
        m.grab().save(out + QStringLiteral("/connection-manager-wide.png"));
    }
    {
        ConnectionDialog d(&w, ConnectionKind::OdbcDriver);
        d.setField(QStringLiteral("driver"), QStringLiteral("PostgreSQL Unicode"));
        d.setField(QStringLiteral("server"), QStringLiteral("db.example.org"));
        d.setField(QStringLiteral("port"), QStringLiteral("5432"));
        d.setField(QStringLiteral("database"), QStringLiteral("shop"));
        d.setField(QStringLiteral("user"), QStringLiteral("alice"));
        d.setField(QStringLiteral("password"), QStringLiteral("secret"));
        d.show();
        settle(200);
        d.grab().save(out + QStringLiteral("/connection-dialog.png"));
    }
    {
        // the user guide's connection pictures: a server's fields, the tunnel, the safety marks
        ConnectionDialog d(&w, ConnectionKind::PostgreSql);
        d.setConnectionText(QStringLiteral("postgresql://alice:secret@db.example.org:5432/shop?sslmode=verify-full"
                                           "&sslrootcert=/home/alice/.postgresql/root.crt"));
        d.show();
        settle(200);
        d.grab().save(out + QStringLiteral("/new-connection.png"));
        d.setField(QStringLiteral("sshHost"), QStringLiteral("bastion"));
        d.setField(QStringLiteral("sshUser"), QStringLiteral("alice"));
        auto* tabs = d.findChild<QTabWidget*>();
        tabs->setCurrentIndex(1);
        settle(200);
        d.grab().save(out + QStringLiteral("/connection-ssh.png"));
        d.setConnectionText(d.connectionString() + QStringLiteral("Environment=production;EnvironmentColor=#c62828;"));
        tabs->setCurrentIndex(2);
        settle(200);
        d.grab().save(out + QStringLiteral("/connection-safety.png"));
    }
    // the user guide's pictures of both themes, the keyboard shortcuts and the options
    for (QueryDocument* d : w.documents()) d->setChanged(false); // closed without a question
    for (QMdiSubWindow* sub : w.mdiArea()->subWindowList()) sub->close();
    QApplication::processEvents();
    w.resize(1000, 640);
    QueryDocument* t = w.newDocument();
    qobject_cast<QMdiSubWindow*>(t->parentWidget())->showMaximized();
    t->setConnection(store::demoConnectionString(), store::demoConnectionName());
    t->editor()->setText(QStringLiteral("-- The best customers, with a NULL where nobody left an e-mail\r\n"
                                        "SELECT c.name, c.email, count(o.id) AS orders, sum(t.total) AS spent\r\n"
                                        "FROM customers c JOIN orders o ON o.customer_id = c.id\r\n"
                                        "JOIN order_totals t ON t.order_id = o.id\r\n"
                                        "GROUP BY c.id ORDER BY spent DESC LIMIT 12;\r\n"));
    t->startExec();
    waitRun(t);
    for (const auto& [choice, name] :
         {std::pair{Theme::Choice::Light, "theme-light"}, std::pair{Theme::Choice::Dark, "theme-dark"}}) {
        Theme::instance().setChoice(choice);
        t->editor()->setCursorPosition(1, 14);
        shot(&w, out + QStringLiteral("/%1.png").arg(QLatin1String(name)));
    }
    Theme::instance().setChoice(Theme::Choice::System);
    // editing: an edited cell, a row marked for deletion, an inserted row; then the review of the save
    t->editor()->setText(QStringLiteral("SELECT * FROM customers ORDER BY id LIMIT 12;\r\n"));
    t->startExec();
    waitRun(t);
    if (GridEditor* e = t->parts().editing->editor(0); e && e->isEditable()) {
        QTableView* g = e->view();
        g->setCurrentIndex(g->model()->index(1, 4));
        e->setCurrentValue(QStringLiteral("orders@example.org"));
        g->setCurrentIndex(g->model()->index(3, 1));
        e->deleteRows();
        e->insertRow();
        g->setCurrentIndex(g->model()->index(12, 1));
        e->setCurrentValue(QStringLiteral("Ada's Books"));
        g->setCurrentIndex(g->model()->index(12, 2));
        e->setCurrentValue(QStringLiteral("Ghent"));
        t->setResultsRatio(0.2);
        g->scrollToTop();
        shot(&w, out + QStringLiteral("/editing-grid.png"));
        QStringList review;
        for (const auto& s : edit::buildSaveStatements(e->target(), e->fields(), *e->changes(), e->target().dialect))
            review << s.review + QLatin1Char(';');
        ReviewDialog d(QStringLiteral("Save Changes"),
                       e->changes()->summary() + QStringLiteral(": these statements run in one transaction, all or nothing."),
                       review.join(QLatin1Char('\n')), {QStringLiteral("&Save"), QStringLiteral("&Discard"), QStringLiteral("Cancel")});
        d.resize(760, 300);
        d.show();
        shot(&d, out + QStringLiteral("/editing-review.png"));
        e->discard();
    }
    {
        // a window on a connection marked production, asked before it changes data
        QueryDocument* prod = w.newDocument();
        auto* frame = qobject_cast<QMdiSubWindow*>(prod->parentWidget());
        frame->showNormal(); // its own title bar: the label and the colour's dot
        frame->setGeometry(8, 8, 940, 540);
        prod->setConnection(store::demoConnectionString() +
                                QStringLiteral("Environment=production;EnvironmentColor=#c62828;ReadOnly=1;"),
                            QStringLiteral("Shop (production)"));
        prod->editor()->setText(QStringLiteral("SELECT name, price FROM products ORDER BY price DESC LIMIT 5;\r\n"));
        prod->startExec();
        waitRun(prod);
        shot(&w, out + QStringLiteral("/production-window.png"));
        prod->setChanged(false);
        frame->close();
        QApplication::processEvents();
    }
    {
        ShortcutsDialog keys{KeyMap(KeyPreset::Desktop)};
        keys.resize(640, 460);
        keys.show();
        keys.select(QStringLiteral("mnuFileClose"));
        shot(&keys, out + QStringLiteral("/keyboard-shortcuts.png"));
    }
    {
        OptionsDialog options(&w);
        options.resize(720, 440);
        options.show();
        shot(&options, out + QStringLiteral("/options-general.png"));
    }
    for (QueryDocument* d : w.documents()) d->setChanged(false);
    return 0;
}
