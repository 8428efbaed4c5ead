#include "simulators/service/DevDatabase.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

#include <cstdio>

namespace {

const QString timeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
const int passwordRounds = 20000;

const char *const schema[] = {
    "CREATE TABLE IF NOT EXISTS accounts (id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE,"
    " password_salt BLOB NOT NULL, password_key BLOB NOT NULL, place_name TEXT NOT NULL,"
    " points INTEGER NOT NULL, cur_version INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS captchas (id TEXT PRIMARY KEY, answer TEXT NOT NULL,"
    " created INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS sessions (token_digest BLOB PRIMARY KEY,"
    " account_id INTEGER NOT NULL, active INTEGER NOT NULL, code_digest BLOB,"
    " code_expires INTEGER, machine TEXT)",
    "CREATE TABLE IF NOT EXISTS qrcodes (account_id INTEGER PRIMARY KEY, text TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS customers (id INTEGER PRIMARY KEY, account_id INTEGER NOT NULL,"
    " name TEXT NOT NULL, id_number TEXT NOT NULL, photo BLOB NOT NULL,"
    " checksum TEXT NOT NULL UNIQUE, queued TEXT NOT NULL, delivered INTEGER NOT NULL DEFAULT 0,"
    " used INTEGER NOT NULL DEFAULT 0)",
    "CREATE TABLE IF NOT EXISTS records (id INTEGER PRIMARY KEY, account_id INTEGER NOT NULL,"
    " created TEXT NOT NULL, person_id TEXT NOT NULL, actual_cost INTEGER NOT NULL,"
    " balance INTEGER NOT NULL, path TEXT NOT NULL, passed INTEGER NOT NULL)",
    "CREATE INDEX IF NOT EXISTS records_by_time ON records (account_id, created)",
};

// Runs one prepared statement with its values bound in order.
QSqlQuery run(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery query(db);
    query.prepare(sql);
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec())
        std::fprintf(
            stderr, "database: %s: %s\n", qPrintable(sql), qPrintable(query.lastError().text()));
    return query;
}

QByteArray passwordKey(const QByteArray &passwordDigest, const QByteArray &salt)
{
    return QPasswordDigestor::deriveKeyPbkdf2(
        QCryptographicHash::Sha256, passwordDigest, salt, passwordRounds, 32);
}

DevDatabase::Account accountFrom(const QSqlQuery &query)
{
    DevDatabase::Account account;
    account.id = query.value(0).toInt();
    account.name = query.value(1).toString();
    account.placeName = query.value(2).toString();
    account.points = query.value(3).toInt();
    account.curVersion = query.value(4).toInt();
    return account;
}

const QString accountColumns = QStringLiteral("id, name, place_name, points, cur_version");

DevDatabase::Customer customerFrom(const QSqlQuery &query)
{
    DevDatabase::Customer customer;
    customer.accountName = query.value(0).toString();
    customer.name = query.value(1).toString();
    customer.idNumber = query.value(2).toString();
    customer.photo = query.value(3).toByteArray();
    customer.checksum = query.value(4).toString();
    customer.queued = QDateTime::fromString(query.value(5).toString(), timeFormat);
    customer.delivered = query.value(6).toBool();
    customer.used = query.value(7).toBool();
    return customer;
}

const QString customerSelect = QStringLiteral(
    "SELECT a.name, c.name, c.id_number, c.photo, c.checksum, c.queued, c.delivered, c.used, c.id"
    " FROM customers c JOIN accounts a ON a.id = c.account_id ");

DevDatabase::Record recordFrom(const QSqlQuery &query)
{
    DevDatabase::Record record;
    record.accountName = query.value(0).toString();
    record.created = QDateTime::fromString(query.value(1).toString(), timeFormat);
    record.personId = query.value(2).toString();
    record.actualCost = query.value(3).toInt();
    record.balance = query.value(4).toInt();
    record.path = query.value(5).toString();
    record.passed = query.value(6).toBool();
    return record;
}

const QString recordSelect = QStringLiteral(
    "SELECT a.name, r.created, r.person_id, r.actual_cost, r.balance, r.path, r.passed"
    " FROM records r JOIN accounts a ON a.id = r.account_id ");

} // namespace

DevDatabase::DevDatabase()
    : m_connectionPrefix(QStringLiteral("devservice-%1-").arg(quintptr(this), 0, 16))
{
}

DevDatabase::~DevDatabase() = default;

QSqlDatabase DevDatabase::connection()
{
    const QString name = m_connectionPrefix + QString::number(quintptr(QThread::currentThreadId()));
    if (QSqlDatabase::contains(name))
        return QSqlDatabase::database(name);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(m_path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (db.open())
        run(db, QStringLiteral("PRAGMA synchronous = NORMAL"));
    return db;
}

bool DevDatabase::open(const QString &path, const NewAccount &seed, QString *error)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_path = path;
    QSqlDatabase db = connection();
    if (!db.isOpen()) {
        *error = db.lastError().text();
        return false;
    }
    if (!createSchema(error))
        return false;
    QSqlQuery count = run(db, QStringLiteral("SELECT COUNT(*) FROM accounts"));
    if (count.next() && count.value(0).toInt() == 0)
        insertAccount(seed);
    return true;
}

bool DevDatabase::createSchema(QString *error)
{
    QSqlDatabase db = connection();
    run(db, QStringLiteral("PRAGMA journal_mode = WAL"));
    for (const char *statement : schema) {
        QSqlQuery query = run(db, QString::fromLatin1(statement));
        if (query.lastError().isValid()) {
            *error = query.lastError().text();
            return false;
        }
    }
    return true;
}

void DevDatabase::insertAccount(const NewAccount &account)
{
    QByteArray salt(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), 4);
    run(connection(),
        QStringLiteral("INSERT INTO accounts (name, password_salt, password_key, place_name,"
                       " points, cur_version) VALUES (?, ?, ?, ?, ?, ?)"),
        { account.name, salt, passwordKey(account.passwordDigest, salt), account.placeName,
            account.points, account.curVersion });
}

std::optional<DevDatabase::Account> DevDatabase::account(const QString &name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QSqlQuery query
        = run(connection(), "SELECT " + accountColumns + " FROM accounts WHERE name = ?", { name });
    if (!query.next())
        return std::nullopt;
    return accountFrom(query);
}

std::optional<DevDatabase::Account> DevDatabase::account(int id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QSqlQuery query
        = run(connection(), "SELECT " + accountColumns + " FROM accounts WHERE id = ?", { id });
    if (!query.next())
        return std::nullopt;
    return accountFrom(query);
}

QList<DevDatabase::Account> DevDatabase::accounts()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QSqlQuery query = run(connection(), "SELECT " + accountColumns + " FROM accounts ORDER BY id");
    QList<Account> list;
    while (query.next())
        list.append(accountFrom(query));
    return list;
}

std::optional<DevDatabase::Account> DevDatabase::checkPassword(
    const QString &name, const QByteArray &passwordDigest)
{
    Account account;
    QByteArray salt;
    QByteArray key;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        QSqlQuery query = run(connection(),
            "SELECT " + accountColumns
                + ", password_salt, password_key FROM accounts WHERE name = ?",
            { name });
        if (!query.next())
            return std::nullopt;
        account = accountFrom(query);
        salt = query.value(5).toByteArray();
        key = query.value(6).toByteArray();
    }
    // The slow key derivation runs outside the lock.
    if (passwordKey(passwordDigest, salt) != key)
        return std::nullopt;
    return account;
}

bool DevDatabase::setPoints(const QString &name, int points)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return run(connection(), QStringLiteral("UPDATE accounts SET points = ? WHERE name = ?"),
               { points, name })
               .numRowsAffected()
        == 1;
}

void DevDatabase::addCaptcha(const QString &id, const QString &answer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Captchas nobody answered within ten minutes are of no further use.
    run(connection(), QStringLiteral("DELETE FROM captchas WHERE created < ?"), { now - 600000 });
    run(connection(), QStringLiteral("INSERT INTO captchas (id, answer, created) VALUES (?, ?, ?)"),
        { id, answer, now });
}

bool DevDatabase::removeCaptcha(const QString &id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return run(connection(), QStringLiteral("DELETE FROM captchas WHERE id = ?"), { id })
               .numRowsAffected()
        == 1;
}

std::optional<QString> DevDatabase::takeCaptchaAnswer(const QString &id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QSqlQuery query
        = run(connection(), QStringLiteral("SELECT answer FROM captchas WHERE id = ?"), { id });
    if (!query.next())
        return std::nullopt;
    const QString answer = query.value(0).toString();
    run(connection(), QStringLiteral("DELETE FROM captchas WHERE id = ?"), { id });
    return answer;
}

std::optional<QString> DevDatabase::captchaAnswer(const QString &id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QSqlQuery query
        = run(connection(), QStringLiteral("SELECT answer FROM captchas WHERE id = ?"), { id });
    if (!query.next())
        return std::nullopt;
    return query.value(0).toString();
}

std::optional<DevDatabase::Captcha> DevDatabase::latestCaptcha()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QSqlQuery query = run(connection(),
        QStringLiteral("SELECT id, answer FROM captchas ORDER BY created DESC, "
                       "rowid DESC LIMIT 1"),
        {});
    if (!query.next())
        return std::nullopt;
    return Captcha { query.value(0).toString(), query.value(1).toString() };
}

void DevDatabase::addPendingSession(const QByteArray &tokenDigest, int accountId,
    const QByteArray &codeDigest, const QDateTime &expires)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    run(connection(),
        QStringLiteral("INSERT INTO sessions (token_digest, account_id, active, code_digest,"
                       " code_expires) VALUES (?, ?, 0, ?, ?)"),
        { tokenDigest, accountId, codeDigest, expires.toMSecsSinceEpoch() });
}

DevDatabase::Activation DevDatabase::activateSession(
    const QByteArray &tokenDigest, const QByteArray &codeDigest, const QString &machine)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QSqlQuery query = run(connection(),
        QStringLiteral("SELECT code_digest, code_expires FROM sessions"
                       " WHERE token_digest = ? AND active = 0"),
        { tokenDigest });
    if (!query.next())
        return Activation::UnknownToken;
    if (query.value(1).toLongLong() < QDateTime::currentMSecsSinceEpoch())
        return Activation::Expired;
    if (query.value(0).toByteArray() != codeDigest)
        return Activation::WrongCode;
    run(connection(),
        QStringLiteral("UPDATE sessions SET active = 1, machine = ?, code_digest = NULL,"
                       " code_expires = NULL WHERE token_digest = ?"),
        { machine, tokenDigest });
    return Activation::Activated;
}

void DevDatabase::addActiveSession(
    const QByteArray &tokenDigest, int accountId, const QString &machine)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    run(connection(),
        QStringLiteral("INSERT INTO sessions (token_digest, account_id, active, machine)"
                       " VALUES (?, ?, 1, ?)"),
        { tokenDigest, accountId, machine });
}

std::optional<DevDatabase::Session> DevDatabase::session(const QByteArray &tokenDigest)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QSqlQuery query = run(connection(),
        QStringLiteral("SELECT account_id, machine, active FROM sessions"
                       " WHERE token_digest = ?"),
        { tokenDigest });
    if (!query.next())
        return std::nullopt;
    return Session { query.value(0).toInt(), query.value(1).toString(), query.value(2).toBool() };
}

QString DevDatabase::qrText(int accountId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QSqlQuery query = run(connection(),
        QStringLiteral("SELECT text FROM qrcodes WHERE account_id = ?"), { accountId });
    return query.next() ? query.value(0).toString() : QString();
}

void DevDatabase::setQrText(int accountId, const QString &text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    run(connection(),
        QStringLiteral("INSERT OR REPLACE INTO qrcodes (account_id, text) VALUES (?, ?)"),
        { accountId, text });
}

void DevDatabase::queueCustomer(int accountId, const Customer &customer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    run(connection(),
        QStringLiteral("INSERT INTO customers (account_id, name, id_number, photo, checksum,"
                       " queued) VALUES (?, ?, ?, ?, ?, ?)"),
        { accountId, customer.name, customer.idNumber, customer.photo, customer.checksum,
            QDateTime::currentDateTime().toString(timeFormat) });
}

std::optional<DevDatabase::Customer> DevDatabase::takeCustomer(int accountId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QSqlQuery query = run(connection(),
        customerSelect + "WHERE c.account_id = ? AND c.delivered = 0 ORDER BY c.id LIMIT 1",
        { accountId });
    if (!query.next())
        return std::nullopt;
    Customer customer = customerFrom(query);
    run(connection(), QStringLiteral("UPDATE customers SET delivered = 1 WHERE id = ?"),
        { query.value(8) });
    customer.delivered = true;
    return customer;
}

QList<DevDatabase::Customer> DevDatabase::latestCustomers(int limit)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QSqlQuery query = run(connection(), customerSelect + "ORDER BY c.id DESC LIMIT ?", { limit });
    QList<Customer> list;
    while (query.next())
        list.append(customerFrom(query));
    return list;
}

std::optional<DevDatabase::Customer> DevDatabase::deliveredCustomer(
    int accountId, const QString &checksum)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return findDeliveredCustomer(accountId, checksum);
}

std::optional<DevDatabase::Customer> DevDatabase::findDeliveredCustomer(
    int accountId, const QString &checksum)
{
    QSqlQuery query = run(connection(),
        customerSelect
            + "WHERE c.account_id = ? AND c.checksum = ? AND c.delivered = 1"
              " AND c.used = 0",
        { accountId, checksum });
    if (!query.next())
        return std::nullopt;
    return customerFrom(query);
}

DevDatabase::Charge DevDatabase::charge(int accountId, const QString &personId,
    const QString &checksum, const QString &path, bool passed)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QSqlDatabase db = connection();
    Charge charge;
    charge.personId = personId;
    if (!checksum.isEmpty()) {
        const auto customer = findDeliveredCustomer(accountId, checksum);
        if (!customer) {
            charge.result = Charge::UnknownChecksum;
            return charge;
        }
        charge.personId = customer->idNumber;
    }
    db.transaction();
    const bool deducted = run(db,
                              QStringLiteral("UPDATE accounts SET points = points - 1"
                                             " WHERE id = ? AND points > 0"),
                              { accountId })
                              .numRowsAffected()
        == 1;
    if (!deducted) {
        db.rollback();
        charge.result = Charge::NoPoints;
        return charge;
    }
    QSqlQuery balance
        = run(db, QStringLiteral("SELECT points FROM accounts WHERE id = ?"), { accountId });
    charge.balance = balance.next() ? balance.value(0).toInt() : 0;
    run(db,
        QStringLiteral("INSERT INTO records (account_id, created, person_id, actual_cost,"
                       " balance, path, passed) VALUES (?, ?, ?, 1, ?, ?, ?)"),
        { accountId, QDateTime::currentDateTime().toString(timeFormat), charge.personId,
            charge.balance, path, passed });
    if (!checksum.isEmpty())
        run(db, QStringLiteral("UPDATE customers SET used = 1 WHERE checksum = ?"), { checksum });
    db.commit();
    charge.result = Charge::Charged;
    return charge;
}

QList<DevDatabase::Record> DevDatabase::records(
    int accountId, const QDateTime &from, const QDateTime &to)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QSqlQuery query = run(connection(),
        recordSelect
            + "WHERE r.account_id = ? AND r.created BETWEEN ? AND ?"
              " ORDER BY r.created, r.id",
        { accountId, from.toString(timeFormat), to.toString(timeFormat) });
    QList<Record> list;
    while (query.next())
        list.append(recordFrom(query));
    return list;
}

QList<DevDatabase::Record> DevDatabase::latestRecords(int limit)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QSqlQuery query = run(connection(), recordSelect + "ORDER BY r.id DESC LIMIT ?", { limit });
    QList<Record> list;
    while (query.next())
        list.append(recordFrom(query));
    return list;
}
