// Saved passwords in a secret store (an in-memory stand-in for the desktop
// keyring): what vsql.db holds, what comes back for use, and every way the
// keyring can be missing or fail.
#include "db/ConnectionString.h"
#include "store/ConnectionStore.h"
#include "store/HomeSeeding.h"
#include "store/ResourceDb.h"
#include "store/SavedPasswords_p.h"
#include "support/MemorySecretStore.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

namespace {

class KeyringPasswords : public ::testing::Test {
protected:
    void SetUp() override { store::ensureSeeded(); }

    // cn_string exactly as vsql.db holds it.
    QString rawString(qint64 pk) {
        const db::Table t = ResourceDb::open()->query(
            QStringLiteral("SELECT cn_string FROM connections WHERE primarykey = ?"), {pk});
        return t.rows.at(0).at(0).value_or(QString());
    }
    qint64 insert(const QString& cs, QString* notice = nullptr) {
        const auto r = ConnectionStore::insertConnection(QStringLiteral("c"), cs, 3, notice);
        EXPECT_TRUE(r.ok()) << r.error().toStdString();
        return r.valueOr(0);
    }
    // Saves row pk again with the string cs, as the connection dialog does.
    static bool update(qint64 pk, const QString& cs) {
        return ConnectionStore::updateConnection(pk, QStringLiteral("r"), cs, 3).ok();
    }
    QString forUse(const QString& cs) {
        const auto r = ConnectionStore::connectionForUse(cs);
        EXPECT_TRUE(r.ok()) << r.error().toStdString();
        return r.valueOr(QString());
    }

    TempHome home;
    ScopedSecretStore<MemorySecretStore> keyring{true};
};

const QString kSecretString = QStringLiteral("Driver={X};Uid=me;Pwd={s3;cr}}et 東};Server=h;");
const QString kSecret = QStringLiteral("s3;cr}et 東");

} // namespace

TEST_F(KeyringPasswords, TheKeyringHoldsThePasswordAndVsqlDbOnlyAReference) {
    QString notice = QStringLiteral("left over");
    const qint64 pk = insert(kSecretString, &notice);
    EXPECT_EQ(notice, QString());
    const QString raw = rawString(pk);
    EXPECT_FALSE(raw.contains(QStringLiteral("s3;cr"))) << raw.toStdString();
    ASSERT_EQ(keyring->entries.size(), 1u);
    const QString id = keyring->keys().first();
    EXPECT_EQ(raw,
              QStringLiteral("Driver={X};Uid=me;Pwd={keyring:%1};Server=h;").arg(id)); // the rest as written
    EXPECT_EQ(keyring->entries[id], kSecret);
    EXPECT_TRUE(store::isPasswordReference(db::ConnectionString(raw).value(QStringLiteral("pwd")).value()));
    // the list shows the row as stored; the password comes back only for use
    EXPECT_EQ(ConnectionStore::list().value().back().connectionString, raw);
    EXPECT_EQ(forUse(raw), kSecretString);
    // the reference is masked like any password
    EXPECT_EQ(db::maskPasswords(raw), QStringLiteral("Driver={X};Uid=me;Pwd=****;Server=h;"));
}

TEST_F(KeyringPasswords, UpdatingKeepsReplacesOrDropsTheEntryAndDeletingRemovesIt) {
    const qint64 pk = insert(kSecretString);
    const QString stored = rawString(pk);
    const QString first = keyring->keys().first();

    // saved as shown (the reference kept): nothing is written again
    keyring->writes = 0;
    ASSERT_TRUE(update(pk, stored + QStringLiteral("Port=1;")));
    EXPECT_EQ(keyring->writes, 0);
    EXPECT_EQ(keyring->keys(), QStringList{first});
    EXPECT_EQ(forUse(rawString(pk)), kSecretString + QStringLiteral("Port=1;"));

    // a new password replaces the entry, and the old one goes
    ASSERT_TRUE(update(pk, QStringLiteral("Driver={X};PASSWORD=n3w;")));
    ASSERT_EQ(keyring->entries.size(), 1u);
    EXPECT_NE(keyring->keys().first(), first);
    EXPECT_EQ(forUse(rawString(pk)), QStringLiteral("Driver={X};PASSWORD=n3w;"));

    // no password any more: no entry either
    ASSERT_TRUE(update(pk, QStringLiteral("Driver={X};Pwd=;")));
    EXPECT_TRUE(keyring->entries.empty());
    EXPECT_EQ(rawString(pk), QStringLiteral("Driver={X};Pwd=;"));

    const qint64 other = insert(QStringLiteral("DSN=a;Pwd=x1;Password=x2;")); // both keys move
    EXPECT_EQ(keyring->entries.size(), 2u);
    EXPECT_EQ(forUse(rawString(other)), QStringLiteral("DSN=a;Pwd=x1;Password=x2;"));
    ASSERT_TRUE(ConnectionStore::deleteConnection(other).ok());
    EXPECT_TRUE(keyring->entries.empty());
}

TEST_F(KeyringPasswords, ARowWithItsPasswordInTheStringStillWorksAndMovesWhenSavedAgain) {
    // written before the keyring was used, or while none ran
    ResourceDb::open()->exec(
        QStringLiteral("INSERT INTO connections (name, cn_string, type) VALUES ('old', ?, 3)"),
        {QStringLiteral("DSN=x;PWD=plain-old;")});
    const StoredConnection old = ConnectionStore::list().value().back();
    EXPECT_EQ(old.connectionString, QStringLiteral("DSN=x;PWD=plain-old;"));
    EXPECT_EQ(forUse(old.connectionString), old.connectionString);
    EXPECT_EQ(keyring->reads, 0); // nothing to ask the keyring for
    ASSERT_TRUE(
        ConnectionStore::updateConnection(old.primaryKey, old.name, old.connectionString, old.type).ok());
    EXPECT_FALSE(rawString(old.primaryKey).contains(QStringLiteral("plain-old")));
    EXPECT_EQ(forUse(rawString(old.primaryKey)), old.connectionString);
}

TEST_F(KeyringPasswords, WithoutAKeyringThePasswordStaysInVsqlDbAndNothingIsAsked) {
    const qint64 none = insert(QStringLiteral("Provider=SQLite;Data Source=/tmp/a.db;"));
    EXPECT_EQ(keyring->probes, 0); // a string without a password never wakes the keyring

    keyring->available = false;
    QString notice;
    const qint64 pk = insert(kSecretString, &notice);
    EXPECT_EQ(rawString(pk), kSecretString);
    EXPECT_EQ(notice, QString()); // the expected place, not a failure
    EXPECT_EQ(keyring->writes, 0);
    EXPECT_FALSE(ConnectionStore::passwordStore().keyring);
    EXPECT_EQ(ConnectionStore::passwordStore().reason, keyring->reason);
    EXPECT_EQ(rawString(none), QStringLiteral("Provider=SQLite;Data Source=/tmp/a.db;"));

    // available but refusing to store (a locked collection): kept, and said so
    keyring->available = true;
    keyring->refuseWrites = true;
    const qint64 locked = insert(QStringLiteral("DSN=l;Pwd=locked-1;"), &notice);
    EXPECT_EQ(rawString(locked), QStringLiteral("DSN=l;Pwd=locked-1;"));
    EXPECT_TRUE(notice.contains(QStringLiteral("kept in vsql.db"))) << notice.toStdString();
    EXPECT_TRUE(notice.contains(QStringLiteral("locked collection")));
    EXPECT_FALSE(notice.contains(QStringLiteral("locked-1")));
    EXPECT_TRUE(ConnectionStore::passwordStore().keyring);
}

TEST_F(KeyringPasswords, AReferenceThatCannotBeReadIsAClearErrorNeverAWrongPassword) {
    const qint64 pk = insert(kSecretString);
    const QString raw = rawString(pk);
    keyring->entries.clear(); // the entry was removed behind our back
    const auto missing = ConnectionStore::connectionForUse(raw);
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(missing.error().contains(QStringLiteral("desktop keyring"))) << missing.error().toStdString();
    EXPECT_TRUE(missing.error().contains(QStringLiteral("holds no entry")));

    keyring->available = false; // or no keyring runs at all
    const auto gone = ConnectionStore::connectionForUse(raw);
    ASSERT_FALSE(gone.ok());
    EXPECT_TRUE(gone.error().contains(QStringLiteral("none in tests")));

    // a reference pasted from elsewhere that cannot be read is not stored as if it were a password
    keyring->available = true;
    EXPECT_FALSE(ConnectionStore::insertConnection(QStringLiteral("copy"), raw, 3).ok());
    EXPECT_EQ(ConnectionStore::list().value().size(), 2u); // the demo and the first
}

TEST_F(KeyringPasswords, ACopiedReferenceGetsItsOwnEntrySoDeletingOneRowKeepsTheOther) {
    const qint64 first = insert(kSecretString);
    const qint64 second = insert(rawString(first)); // the stored string pasted into a new connection
    EXPECT_EQ(keyring->entries.size(), 2u);
    EXPECT_NE(rawString(first), rawString(second));
    ASSERT_TRUE(ConnectionStore::deleteConnection(first).ok());
    EXPECT_EQ(forUse(rawString(second)), kSecretString);
}

TEST_F(KeyringPasswords, FailedSavesLeaveNoEntriesBehindAndAStuckEntryIsReported) {
    EXPECT_FALSE(ConnectionStore::updateConnection(424242, QStringLiteral("n"), kSecretString, 1).ok());
    EXPECT_TRUE(keyring->entries.empty());
    EXPECT_EQ(keyring->writes, 0);

    const qint64 pk = insert(kSecretString);
    keyring->refuseRemoves = true;
    QString notice;
    ASSERT_TRUE(ConnectionStore::deleteConnection(pk, &notice).ok()); // the row goes all the same
    EXPECT_TRUE(notice.contains(QStringLiteral("could not be removed"))) << notice.toStdString();

    TempHome bare; // no vsql.db at all
    EXPECT_FALSE(ConnectionStore::insertConnection(QStringLiteral("a"), kSecretString, 1).ok());
    EXPECT_EQ(keyring->entries.size(), 1u); // only the one left by the refused removal
}

TEST(SavedPasswordReferences, OnlyTheExactFormIsAReference) {
    EXPECT_TRUE(store::isPasswordReference(QStringLiteral("keyring:0f8fad5b-d9cb-469f-a165-70867728950e")));
    for (const char* notOne :
         {"keyring:", "keyring:abc", "keyring:{0f8fad5b-d9cb-469f-a165-70867728950e}",
          "Keyring:0f8fad5b-d9cb-469f-a165-70867728950e", "keyring:0f8fad5b-d9cb-469f-a165-70867728950e ",
          "0f8fad5b-d9cb-469f-a165-70867728950e", "keyring:0f8fad5b-d9cb-469f-a165-70867728950e;x"})
        EXPECT_FALSE(store::isPasswordReference(QLatin1String(notOne))) << notOne;
    const QString text =
        QStringLiteral("DSN=a;Pwd=") +
        store::passwordReferenceText(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"));
    EXPECT_EQ(store::passwordReferenceIds(text),
              QStringList{QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e")});
    // a reference under another key is just a value
    EXPECT_TRUE(
        store::passwordReferenceIds(QStringLiteral("Uid={keyring:0f8fad5b-d9cb-469f-a165-70867728950e}"))
            .isEmpty());
}

// A URI's password cannot be replaced in place: the URI is saved in its
// key=value form, its password in the keyring.
TEST_F(KeyringPasswords, AUriIsSavedInKeyFormWithItsPasswordInTheKeyring) {
    const qint64 pk = insert(QStringLiteral("postgresql://ann:Hunter%2F2@db.example.com:6543/sales?sslmode=require"));
    const QString raw = rawString(pk);
    EXPECT_FALSE(raw.contains(QStringLiteral("Hunter"))) << raw.toStdString();
    ASSERT_EQ(keyring->entries.size(), 1u);
    EXPECT_EQ(keyring->entries.begin()->second, QStringLiteral("Hunter/2"));
    const db::ConnectionString used(forUse(raw));
    EXPECT_EQ(used.value("Server"), QStringLiteral("db.example.com"));
    EXPECT_EQ(used.value("Pwd"), QStringLiteral("Hunter/2"));
    EXPECT_EQ(used.value("sslmode"), QStringLiteral("require"));
}
