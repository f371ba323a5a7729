// The connection dialog's fields and its connection string stay in step,
// typed by the user either way.
#include "connections/ConnectionDialog.h"

#include "connections/SshQuestions.h"
#include "db/ConnectionString.h"
#include "support/ScriptedDialogs.h"
#include "support/TempHome.h"
#include "support/TestServers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

class ConnectionDialogTest : public ::testing::Test {
protected:
    TempHome home;
    ScriptedDialogs dialogs;

    template <typename W> static W* field(ConnectionDialog& d, const char* name) {
        for (W* w : d.findChildren<W*>(QLatin1String(name)))
            if (w->isVisibleTo(&d)) return w;
        return d.findChild<W*>(QLatin1String(name));
    }
    // Types into a field as a user does: select all, type.
    static void type(QLineEdit* e, const QString& text) {
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, text);
    }
    static QString key(const ConnectionDialog& d, const char* k) {
        return db::ConnectionString(d.connectionString())
            .value(QLatin1String(k))
            .value_or(QStringLiteral("<none>"));
    }
};

} // namespace

TEST_F(ConnectionDialogTest, FieldsWriteTheirKeysAndTheStringShowsThemWithThePasswordMasked) {
    ConnectionDialog d(nullptr, ConnectionKind::PostgreSql);
    d.show();
    for (const auto& [name, text] :
         {std::pair{"server", "db.example.com"}, std::pair{"port", "6543"}, std::pair{"database", "sales"},
          std::pair{"user", "ann"}, std::pair{"password", "pa;ss"}})
        type(field<QLineEdit>(d, name), QString::fromLatin1(text));
    field<QComboBox>(d, "tlsMode")->setCurrentIndex(5); // verify-full
    type(field<QLineEdit>(d, "tlsCa"), QStringLiteral("/etc/ca.pem"));
    EXPECT_EQ(d.connectionString(),
              QStringLiteral("Driver=PostgreSQL Unicode;Server=db.example.com;Port=6543;"
                             "Database=sales;Uid=ann;Pwd={pa;ss};sslmode=verify-full;"
                             "sslrootcert=/etc/ca.pem;"));
    EXPECT_EQ(d.connectionField()->text(),
              QStringLiteral("Driver=PostgreSQL Unicode;Server=db.example.com;Port=6543;"
                             "Database=sales;Uid=ann;Pwd=****;sslmode=verify-full;"
                             "sslrootcert=/etc/ca.pem;"));
    // emptying a field takes its key out, the rest stays
    type(field<QLineEdit>(d, "port"), QString());
    EXPECT_EQ(key(d, "Port"), QStringLiteral("<none>"));
    EXPECT_EQ(key(d, "Database"), QStringLiteral("sales"));
}

TEST_F(ConnectionDialogTest, AStringTypedOrPastedFillsTheFieldsAndKeepsThePassword) {
    ConnectionDialog d(nullptr, ConnectionKind::PostgreSql);
    d.show();
    type(field<QLineEdit>(d, "password"), QStringLiteral("Secr3t"));
    // the masked password typed back means the field's password
    QLineEdit* raw = d.connectionField();
    type(raw, raw->text().replace(QStringLiteral("Driver=PostgreSQL Unicode;"),
                                  QStringLiteral("Driver=PostgreSQL Unicode;Server=h2;Extra=kept;")));
    EXPECT_EQ(field<QLineEdit>(d, "server")->text(), QStringLiteral("h2"));
    EXPECT_EQ(key(d, "Pwd"), QStringLiteral("Secr3t"));
    // a field edit keeps the keys no field shows
    type(field<QLineEdit>(d, "database"), QStringLiteral("x"));
    EXPECT_EQ(key(d, "Extra"), QStringLiteral("kept"));

    // a URI fills every field, and names the kind of server
    type(raw,
         QStringLiteral("mysql://root:p%40ss@127.0.0.1:3307/shop?ssl-mode=VERIFY_IDENTITY&ssl-ca=/ca.pem"));
    EXPECT_EQ(d.kind(), ConnectionKind::MariaDb);
    EXPECT_EQ(field<QLineEdit>(d, "server")->text(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(field<QLineEdit>(d, "port")->text(), QStringLiteral("3307"));
    EXPECT_EQ(field<QLineEdit>(d, "user")->text(), QStringLiteral("root"));
    EXPECT_EQ(field<QLineEdit>(d, "password")->text(), QStringLiteral("p@ss"));
    EXPECT_EQ(field<QComboBox>(d, "tlsMode")->currentIndex(), 2); // verify
    EXPECT_EQ(field<QLineEdit>(d, "tlsCa")->text(), QStringLiteral("/ca.pem"));
    EXPECT_EQ(key(d, "FORCETLS"), QStringLiteral("1"));
    // the mode box writes both of the driver's keys
    field<QComboBox>(d, "tlsMode")->setCurrentIndex(1);
    EXPECT_EQ(key(d, "SSLVERIFY"), QStringLiteral("<none>"));
    EXPECT_EQ(key(d, "FORCETLS"), QStringLiteral("1"));

    type(raw, QStringLiteral("sqlite:///tmp/some%20file.db"));
    EXPECT_EQ(d.kind(), ConnectionKind::SqliteFile);
    EXPECT_EQ(field<QLineEdit>(d, "file")->text(), QStringLiteral("/tmp/some file.db"));
}

TEST_F(ConnectionDialogTest, TunnelAndSafetyTravelInTheStringAcrossKinds) {
    ConnectionDialog d(nullptr, ConnectionKind::MariaDb);
    d.show();
    type(field<QLineEdit>(d, "server"), QStringLiteral("10.0.0.5"));
    type(field<QLineEdit>(d, "user"), QStringLiteral("app"));
    d.findChild<QTabWidget*>()->setCurrentIndex(1);
    type(field<QLineEdit>(d, "sshHost"), QStringLiteral("bastion"));
    type(field<QLineEdit>(d, "sshKey"), QStringLiteral("~/.ssh/id_ed25519"));
    d.findChild<QTabWidget*>()->setCurrentIndex(2);
    auto* confirm = field<QCheckBox>(d, "confirmChanges");
    EXPECT_FALSE(confirm->isChecked());
    field<QComboBox>(d, "environment")->setEditText(QStringLiteral("production"));
    EXPECT_TRUE(confirm->isChecked()); // on by default for production
    EXPECT_EQ(key(d, "ConfirmChanges"), QStringLiteral("<none>"));
    confirm->click();
    EXPECT_EQ(key(d, "ConfirmChanges"), QStringLiteral("0")); // a choice against the default is kept
    field<QCheckBox>(d, "readOnly")->click();
    EXPECT_EQ(key(d, "ReadOnly"), QStringLiteral("1"));

    // PostgreSQL instead: the address, login, tunnel and safety stay
    d.setKind(ConnectionKind::PostgreSql);
    EXPECT_EQ(
        d.connectionString(),
        QStringLiteral("Driver=PostgreSQL Unicode;Server=10.0.0.5;Uid=app;ReadOnly=1;Environment=production;"
                       "ConfirmChanges=0;SshHost=bastion;SshKey=~/.ssh/id_ed25519;"));
    // a file has no tunnel
    d.setKind(ConnectionKind::SqliteFile);
    EXPECT_EQ(key(d, "SshHost"), QStringLiteral("<none>"));
    EXPECT_EQ(key(d, "ReadOnly"), QStringLiteral("1"));
    EXPECT_FALSE(d.findChild<QTabWidget*>()->isTabEnabled(1));
}

TEST_F(ConnectionDialogTest, TestingSaysWhenTheStringGoesToTheOdbcDriver) {
    QString cs;
    SQLQE_REQUIRE_SERVER(kMariaDb, cs);
    ConnectionDialog d(nullptr, ConnectionKind::MariaDb);
    d.setConnectionText(cs + QStringLiteral("NO_SSPS=1;"));
    QSignalSpy done(&d, &ConnectionDialog::testFinished);
    d.testConnection();
    ASSERT_TRUE(done.wait(20000));
    EXPECT_TRUE(done[0][0].toBool()) << d.testStatus().toStdString();
    EXPECT_TRUE(d.testStatus().contains(
        QStringLiteral("Through the ODBC driver: the native MariaDB/MySQL client does "
                       "not read NO_SSPS.")))
        << d.testStatus().toStdString();
}

// A tunnel opened on a run's thread asks on the UI thread, in the editor's
// dialogs: the fingerprints shown, the passphrase typed unseen.
TEST_F(ConnectionDialogTest, SshQuestionsAreAskedOnTheUiThreadFromAnyThread) {
    SshQuestions questions(nullptr);
    ASSERT_EQ(net::SshPrompts::installed(), &questions);
    dialogs.answers = {Dialogs::Answer::Yes, Dialogs::Answer::No};
    dialogs.secrets = {QStringLiteral("phrase 1")};
    std::atomic<bool> done{false};
    bool first = false, second = true;
    std::optional<QString> phrase;
    std::thread worker([&] {
        first = net::SshPrompts::installed()->trustHostKey(QStringLiteral("[10.0.0.5]:2222"),
                                                           QStringLiteral("ED25519 SHA256:AbCd"));
        second = net::SshPrompts::installed()->trustHostKey(QStringLiteral("jump"),
                                                            QStringLiteral("RSA SHA256:x"));
        phrase = net::SshPrompts::installed()->passphrase(QStringLiteral("/home/me/.ssh/id_ed25519"));
        done = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
    worker.join();
    EXPECT_TRUE(first);
    EXPECT_FALSE(second);
    EXPECT_EQ(phrase, QStringLiteral("phrase 1"));
    ASSERT_EQ(dialogs.questions.size(), 3);
    EXPECT_TRUE(dialogs.questions[0].contains(QStringLiteral("[10.0.0.5]:2222")));
    EXPECT_TRUE(dialogs.questions[0].contains(QStringLiteral("ED25519 SHA256:AbCd")));
    EXPECT_TRUE(dialogs.questions[2].contains(QStringLiteral("/home/me/.ssh/id_ed25519")));
}
