#include "db/ConnectionUri.h"

#include "db/BackendChoice.h"
#include "db/ConnectionProfile.h"
#include "db/ConnectionString.h"
#include "db/OdbcConnection.h"

#include <gtest/gtest.h>

using db::ConnectionString;

namespace {

struct UriCase {
    const char* uri;
    std::vector<std::pair<const char*, const char*>> keys; // expected values; "" for an absent key
};

} // namespace

TEST(ConnectionUri, EveryFormReadsAsTheKeyValueString) {
    const UriCase cases[] = {
        {"postgresql://ann:s%3Bcret@db.example.com:6543/sales?sslmode=require&application_name=q",
         {{"Driver", "PostgreSQL Unicode"},
          {"Server", "db.example.com"},
          {"Port", "6543"},
          {"Database", "sales"},
          {"Uid", "ann"},
          {"Pwd", "s;cret"},
          {"sslmode", "require"},
          {"application_name", "q"}}},
        {"postgres://localhost", {{"Server", "localhost"}, {"Port", ""}, {"Database", ""}, {"Pwd", ""}}},
        {"postgresql:///mydb?host=/var/run/postgresql&user=me",
         {{"Server", "/var/run/postgresql"}, {"Database", "mydb"}, {"Uid", "me"}}},
        {"postgresql://h1:5432,h2:5433/db", {{"Server", "h1,h2"}, {"Port", "5432,5433"}}},
        {"postgresql://[::1]:5433/db", {{"Server", "::1"}, {"Port", "5433"}}},
        {"postgresql://me:p%40ss@h/db", {{"Uid", "me"}, {"Pwd", "p@ss"}}},
        {"mysql://root:pw@127.0.0.1:3307/shop?ssl-mode=VERIFY_IDENTITY&ssl-ca=/etc/ca.pem",
         {{"Driver", "MariaDB Unicode"},
          {"Server", "127.0.0.1"},
          {"Port", "3307"},
          {"Database", "shop"},
          {"Uid", "root"},
          {"Pwd", "pw"},
          {"FORCETLS", "1"},
          {"SSLVERIFY", "1"},
          {"SSLCA", "/etc/ca.pem"}}},
        {"mariadb://u@h?ssl_mode=REQUIRED", {{"Uid", "u"}, {"FORCETLS", "1"}, {"SSLVERIFY", ""}}},
        {"sqlite:///home/me/my%20data.db", {{"Provider", "SQLite"}, {"Data Source", "/home/me/my data.db"}}},
        {"sqlite:////abs/x.db", {{"Data Source", "/abs/x.db"}}},
        {"sqlite:relative.db", {{"Data Source", "relative.db"}}},
        {"sqlite:///x.db?mode=ro", {{"Data Source", "file:/x.db?mode=ro"}, {"ReadOnly", "1"}}},
        // the editor's own keys are taken out of the query SQLite would read
        {"sqlite:///x.db?ReadOnly=1&Environment=production",
         {{"Data Source", "/x.db"}, {"ReadOnly", "1"}, {"Environment", "production"}}},
        {"file:/x.db?cache=shared&readonly=1", {{"Data Source", "file:/x.db?cache=shared"}, {"ReadOnly", "1"}}},
        {"file:///tmp/a.db?cache=shared",
         {{"Provider", "SQLite"}, {"Data Source", "file:///tmp/a.db?cache=shared"}, {"ReadOnly", ""}}},
        {"  FILE:data.db?mode=ro", {{"Data Source", "file:data.db?mode=ro"}, {"ReadOnly", "1"}}},
    };
    for (const UriCase& c : cases) {
        const QString uri = QString::fromUtf8(c.uri);
        ASSERT_TRUE(db::isConnectionUri(uri)) << c.uri;
        const ConnectionString cs(uri);
        for (const auto& [key, value] : c.keys) {
            if (*value == '\0') {
                EXPECT_FALSE(cs.has(QLatin1String(key))) << c.uri << " " << key;
            } else {
                EXPECT_EQ(cs.value(QLatin1String(key)), QString::fromUtf8(value)) << c.uri << " " << key;
            }
        }
        // the key form says the same
        const ConnectionString again(cs.toString());
        for (const auto& [key, value] : c.keys) {
            if (*value) {
                EXPECT_EQ(again.value(QLatin1String(key)), QString::fromUtf8(value)) << c.uri << " " << key;
            }
        }
    }
    EXPECT_FALSE(db::isConnectionUri(QStringLiteral("Driver={PostgreSQL Unicode};Server=h")));
    EXPECT_FALSE(db::isConnectionUri(QStringLiteral("Provider=SQLite;Data Source=file.db")));
}

TEST(ConnectionUri, APasswordInAUriIsMaskedWhereverTheStringIsShown) {
    const QString uri = QStringLiteral("postgresql://ann:Sup3r%2Fsecret@h:5432/db?sslmode=require");
    EXPECT_EQ(db::maskPasswords(uri), QStringLiteral("postgresql://ann:****@h:5432/db?sslmode=require"));
    EXPECT_TRUE(db::passwordValues(uri).contains(QStringLiteral("Sup3r/secret")));
    EXPECT_TRUE(db::passwordValues(uri).contains(QStringLiteral("Sup3r%2Fsecret")));
    EXPECT_EQ(db::maskPasswords(QStringLiteral("mysql://u@h/db?password=Hidden1&x=1")),
              QStringLiteral("mysql://u@h/db?password=****&x=1"));
    // an '@' inside the password (unencoded) still splits at the last one
    EXPECT_FALSE(db::maskPasswords(QStringLiteral("mysql://u:a@b@h/db")).contains(QStringLiteral("a@b")));
    EXPECT_EQ(db::maskPasswords(QStringLiteral("postgresql://ann@h/db")),
              QStringLiteral("postgresql://ann@h/db"));
    // the passphrase of a TLS key is a secret like a password
    EXPECT_EQ(db::maskPasswords(QStringLiteral("Driver={MariaDB Unicode};SSLKEY=/k.pem;TLSKEYPWD=phrase9")),
              QStringLiteral("Driver={MariaDB Unicode};SSLKEY=/k.pem;TLSKEYPWD=****"));
}

TEST(ConnectionUri, AUriReachesTheServerItNames) {
    EXPECT_EQ(db::familyOfConnectionString(QStringLiteral("postgres://h/db")), db::ServerFamily::PostgreSQL);
    EXPECT_EQ(db::familyOfConnectionString(QStringLiteral("mariadb://h/db")), db::ServerFamily::MariaDB);
    EXPECT_EQ(db::familyOfConnectionString(QStringLiteral("sqlite:///tmp/x.db")), db::ServerFamily::SQLite);
    EXPECT_EQ(db::familyOfConnectionString(QStringLiteral("file:x.db")), db::ServerFamily::SQLite);
}

// A native client serves a string only when it reads every key; the keys it
// does not read send the string to the ODBC driver, which does.
TEST(BackendChoice, AKeyTheNativeClientDoesNotReadGoesToTheDriver) {
    struct Case {
        const char* text;
        db::Backend backend;
        const char* forDriver;
    };
    const Case cases[] = {
        {"Driver={MariaDB Unicode};Server=h;FORCETLS=1;SSLCA=/ca.pem;SSLVERIFY=1;TLSVERSION=6",
         db::Backend::NativeMaria, ""},
        {"Driver={MariaDB Unicode};Server=h;INITSTMT=set x=1", db::Backend::Odbc, "INITSTMT"},
        {"Driver={PostgreSQL "
         "Unicode};Server=h;SSLmode=verify-full;sslrootcert=/ca;sslcert=/c;sslkey=/k;sslcrl=/r",
         db::Backend::NativePostgres, ""},
        {"Driver={PostgreSQL Unicode};Server=h;service=prod;passfile=/p", db::Backend::NativePostgres, ""},
        {"Driver={PostgreSQL Unicode};Server=h;ConnSettings=set x;BoolsAsChar=0", db::Backend::Odbc,
         "ConnSettings, BoolsAsChar"},
        {"postgresql://h/db?sslmode=require", db::Backend::NativePostgres, ""},
        {"Driver={PostgreSQL Unicode};Server=h", db::Backend::NativePostgres, ""},
        {"DSN=x", db::Backend::Odbc, ""},
        {"Provider=SQLite;Data Source=/x.db", db::Backend::Sqlite, ""},
    };
    for (const Case& c : cases) {
        const ConnectionString cs(QString::fromUtf8(c.text));
        const db::BackendChoice choice = db::chooseBackend(db::withoutEditorKeys(cs), cs.wantsOdbc());
        EXPECT_EQ(choice.backend, c.backend) << c.text;
        EXPECT_EQ(choice.keysForDriver.join(QStringLiteral(", ")), QString::fromUtf8(c.forDriver)) << c.text;
    }
    const ConnectionString odbc(QStringLiteral("Driver={MariaDB Unicode};Server=h;Backend=ODBC"));
    EXPECT_EQ(db::chooseBackend(db::withoutEditorKeys(odbc), odbc.wantsOdbc()).backend, db::Backend::Odbc);
}

// The editor's own keys travel in the string and never reach a driver.
TEST(ConnectionProfile, TheEditorsKeysAreReadAndTakenOut) {
    const ConnectionString cs(QStringLiteral(
        "Driver={PostgreSQL Unicode};Server=db;ReadOnly=yes;Environment=Production;EnvironmentColor=#c62828;"
        "SshHost=jump;SshPort=2222;SshUser=me;SshKey=~/.ssh/id_ed25519;Backend=ODBC"));
    const db::ConnectionProfile p = db::ConnectionProfile::of(cs);
    EXPECT_TRUE(p.readOnly);
    EXPECT_EQ(p.environment, QStringLiteral("Production"));
    EXPECT_EQ(p.environmentColor, QStringLiteral("#c62828"));
    EXPECT_TRUE(p.confirmChanges); // on by default for production
    EXPECT_EQ(p.ssh.host, QStringLiteral("jump"));
    EXPECT_EQ(p.ssh.port, 2222);
    EXPECT_EQ(p.ssh.user, QStringLiteral("me"));
    EXPECT_EQ(db::withoutEditorKeys(cs).toString(), QStringLiteral("Driver=PostgreSQL Unicode;Server=db;"));
    EXPECT_FALSE(
        db::ConnectionProfile::of(QStringLiteral("Environment=production;ConfirmChanges=0")).confirmChanges);
    EXPECT_TRUE(
        db::ConnectionProfile::of(QStringLiteral("Environment=test;ConfirmChanges=1")).confirmChanges);
    EXPECT_FALSE(db::ConnectionProfile::of(QStringLiteral("Environment=staging")).confirmChanges);
}

// Through the ODBC driver, which takes libpq's parameters only in pqopt,
// the TLS files of a PostgreSQL string still arrive.
TEST(ConnectionUri, LibpqParametersReachThePostgresDriverInPqopt) {
    const ConnectionString tuned(db::tunedConnectionString(
        QStringLiteral(
            "Driver={PostgreSQL Unicode};Server=h;sslmode=verify-full;sslrootcert=/a b/ca.pem;sslkey=/k'1"),
        9));
    EXPECT_EQ(tuned.value("sslmode"), QStringLiteral("verify-full")); // the driver reads it itself
    EXPECT_EQ(tuned.value("pqopt"),
              QStringLiteral("connect_timeout=9 sslrootcert='/a b/ca.pem' sslkey='/k\\'1'"));
    EXPECT_FALSE(tuned.has(QStringLiteral("sslrootcert")));
}
