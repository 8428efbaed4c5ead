/*
 * Keeps accounts, captchas, sessions, QR texts, customers and charge records in one SQLite file
 * with a write-ahead log. open() must succeed first: it sets the path and the checkpointer that
 * the connections depend on. Queries go through run(), which finds the calling thread's connection
 * and a cached prepared statement. Writes hold a WriteTransaction, whose commit also brings the
 * session cache up to date. Charges take a longer way: GroupCommit collects them and
 * writeTogether() applies a batch in one transaction on a connection kept for that purpose.
 */
#include "simulators/service/DevDatabase.h"

#include "simulators/service/GroupCommit.h"
#include "simulators/service/SessionCache.h"
#include "simulators/service/SqliteStatement.h"
#include "simulators/service/WalCheckpointer.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlError>
#include <QVariant>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>

namespace {

// The number of rounds is not stored with the accounts: with another value here, the keys already
// in a file would no longer match their passwords.
const int passwordRounds = 20000;

// Run in this order at each open(), so a statement must do no harm when repeated. CREATE TABLE IF
// NOT EXISTS leaves an existing table as it is, so a column added here also needs an entry in
// addedColumns.
const char *const schema[] = {
    "CREATE TABLE IF NOT EXISTS accounts (id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE,"
    " password_salt BLOB NOT NULL, password_key BLOB NOT NULL, place_name TEXT NOT NULL,"
    " points INTEGER NOT NULL, cur_version INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS captchas (id TEXT PRIMARY KEY, answer TEXT NOT NULL,"
    " created INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS sessions (token_digest BLOB PRIMARY KEY,"
    " account_id INTEGER NOT NULL, active INTEGER NOT NULL, code_digest BLOB,"
    " code_expires INTEGER, machine TEXT, wrong_codes INTEGER NOT NULL DEFAULT 0)",
    "CREATE TABLE IF NOT EXISTS qrcodes (account_id INTEGER PRIMARY KEY, text TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS customers (id INTEGER PRIMARY KEY, account_id INTEGER NOT NULL,"
    " name TEXT NOT NULL, id_number TEXT NOT NULL, photo BLOB NOT NULL,"
    " checksum TEXT NOT NULL UNIQUE, queued TEXT NOT NULL, delivered INTEGER NOT NULL DEFAULT 0,"
    " used INTEGER NOT NULL DEFAULT 0)",
    "CREATE TABLE IF NOT EXISTS records (id INTEGER PRIMARY KEY, account_id INTEGER NOT NULL,"
    " created TEXT NOT NULL, person_id TEXT NOT NULL, actual_cost INTEGER NOT NULL,"
    " balance INTEGER NOT NULL, path TEXT NOT NULL, passed INTEGER NOT NULL)",
    // The record list's order and every column it shows, so a list never looks a row up in the
    // table (a day is 10,000 rows). Files made before it have the narrower index it replaces.
    "DROP INDEX IF EXISTS records_by_time",
    "CREATE INDEX IF NOT EXISTS records_listed ON records"
    " (account_id, created, id, actual_cost, balance, person_id)",
    "CREATE INDEX IF NOT EXISTS customers_waiting ON customers (account_id, delivered, id)",
};

// Columns added after the first release, for database files made before them.
const char *const addedColumns[][2] = {
    { "sessions", "wrong_codes INTEGER NOT NULL DEFAULT 0" },
};

// Numbers are not reused, so a thread that still remembers the connection of a destroyed database
// cannot mistake it for one of a new database at the same address.
std::atomic<quint64> nextInstance { 1 };

// The connection this thread opened last, and the database it belongs to.
struct ThreadConnection
{
    // 0 matches no database, as the numbers start at 1: a thread's first query opens a connection.
    quint64 instance = 0;
    void *connection = nullptr;
};
thread_local ThreadConnection threadConnection;

// The stored key is derived from a digest of the password, not from the password itself, and is 32
// bytes long.
QByteArray passwordKey(const QByteArray &passwordDigest, const QByteArray &salt)
{
    return QPasswordDigestor::deriveKeyPbkdf2(
        QCryptographicHash::Sha256, passwordDigest, salt, passwordRounds, 32);
}

// Reads columns 0 to 4 in the order of accountColumns, so a query using it must select those
// first. Further columns start at 5, as in checkPassword() and readSession().
DevDatabase::Account accountFrom(const SqliteStatement &query)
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

// The indexes follow customerSelect. Its ninth column, the customer's id, is not read here;
// takeCustomer() reads it to mark the row.
DevDatabase::Customer customerFrom(const SqliteStatement &query)
{
    DevDatabase::Customer customer;
    customer.accountName = query.value(0).toString();
    customer.name = query.value(1).toString();
    customer.idNumber = query.value(2).toString();
    customer.photo = query.value(3).toByteArray();
    customer.checksum = query.value(4).toString();
    customer.queued = query.value(5).toString();
    customer.delivered = query.value(6).toBool();
    customer.used = query.value(7).toBool();
    return customer;
}

const QString customerSelect = QStringLiteral(
    "SELECT a.name, c.name, c.id_number, c.photo, c.checksum, c.queued, c.delivered, c.used, c.id"
    " FROM customers c JOIN accounts a ON a.id = c.account_id ");

// The indexes follow recordSelect; a change to one needs the same change in the other.
DevDatabase::Record recordFrom(const SqliteStatement &query)
{
    DevDatabase::Record record;
    record.accountName = query.value(0).toString();
    record.created = query.value(1).toString();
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

// One thread's connection and the statements it has prepared, each prepared once. QtSql
// opens it; the statements run on its SQLite handle.
struct DevDatabase::Connection
{
    QString name;
    QSqlDatabase db;
    // Belongs to the QSqlDatabase, which closes it.
    sqlite3 *handle = nullptr;
    // By SQL text. Values are bound to "?" rather than written into the text, so one entry serves
    // them all; texts with values built in would make the map grow.
    std::map<QString, std::unique_ptr<SqliteStatement>> statements;
};

// A cached statement in use. Reset when it goes out of scope, so that no finished read keeps a
// snapshot of the write-ahead log open.
class DevDatabase::Statement
{
public:
    explicit Statement(SqliteStatement &query)
        : m_query(query)
    {
    }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    // For a run() whose result is not kept, this happens at the end of that line, so a plain write
    // is finished before the next statement.
    ~Statement() { m_query.finish(); }

    SqliteStatement *operator->() const { return &m_query; }
    const SqliteStatement &query() const { return m_query; }

private:
    SqliteStatement &m_query;
};

// One write: this service's writers one at a time (each waiting a bounded time), the file's
// write lock taken at the start (BEGIN IMMEDIATE, so the wait for another process happens
// there, bounded by the busy timeout), and everything rolled back unless committed.
class DevDatabase::WriteTransaction
{
public:
    explicit WriteTransaction(DevDatabase &database)
        : m_database(database)
    {
        // Thrown before anything is locked, so there is nothing to release.
        if (!m_database.m_writeMutex.try_lock_for(std::chrono::milliseconds(queueWaitMs)))
            throw Failure("another write of this service held the database too long");
        try {
            m_database.run(QStringLiteral("BEGIN IMMEDIATE"));
        } catch (...) {
            // The destructor does not run for an object whose constructor throws, so the lock is
            // given back by hand.
            m_database.m_writeMutex.unlock();
            throw;
        }
    }
    WriteTransaction(const WriteTransaction &) = delete;
    WriteTransaction &operator=(const WriteTransaction &) = delete;
    // Also the way out for callers that return early without a commit, such as takeCustomer() with
    // nobody waiting. The rollback goes to the thread's current connection, which must still be
    // the one that ran BEGIN. The lock is released last, so the next writer finds the transaction
    // over and the session cache updated.
    ~WriteTransaction()
    {
        if (!m_committed) {
            // A failed rollback leaves nothing to undo either: SQLite rolls back on its own.
            sqlite3_exec(m_database.connection().handle, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        m_database.m_writeMutex.unlock();
    }

    void commit()
    {
        end();
        // Once committed: a read that began before sees the old state and keeps no copy.
        m_database.m_sessions->invalidate();
    }
    // A commit that changed, of what sessions hold, only the points of these accounts.
    void commit(const QHash<int, int> &pointsOfAccount)
    {
        // If COMMIT throws, the cache is left alone and the destructor rolls back. The same holds
        // for the other commit().
        end();
        m_database.m_sessions->setPoints(pointsOfAccount);
    }

private:
    void end()
    {
        m_database.run(QStringLiteral("COMMIT"));
        m_committed = true;
    }

    DevDatabase &m_database;
    bool m_committed = false;
};

// Opens nothing yet: connections are made when a thread first asks. The callback holds this
// object's address, so the object must stay where it is.
DevDatabase::DevDatabase()
    : m_instance(nextInstance++)
    , m_connectionPrefix(QStringLiteral("devservice-%1-").arg(m_instance))
    , m_sessions(std::make_unique<SessionCache>())
    , m_charges(std::make_unique<GroupCommit>(
          [this](const std::vector<GroupCommit::Write *> &writes) { writeTogether(writes); }))
{
}

DevDatabase::~DevDatabase()
{
    // Goes first, since its callback runs statements on the connections closed below.
    m_checkpointer.reset();
    for (const auto &connection : m_connections) {
        // The order matters: SQLite does not fully close a connection with statements left, and Qt
        // wants no QSqlDatabase copy in use when the name is removed.
        connection->statements.clear();
        connection->db.close();
        connection->db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connection->name);
    }
}

// The usual case compares one number and takes no lock. If openConnection() throws, the thread's
// entry stays as it was and the next call tries again.
DevDatabase::Connection &DevDatabase::connection()
{
    if (threadConnection.instance != m_instance)
        threadConnection = { m_instance, &openConnection() };
    return *static_cast<Connection *>(threadConnection.connection);
}

// Makes a connection and puts it in the list the destructor closes. It does not touch the thread's
// entry; connection() and writeTogether() decide who uses the result.
DevDatabase::Connection &DevDatabase::openConnection()
{
    auto connection = std::make_unique<Connection>();
    std::lock_guard<std::mutex> lock(m_connectionsMutex);
    // Unique in the process: the prefix holds the instance number, and the list only grows while
    // the database lives.
    connection->name = m_connectionPrefix + QString::number(m_connections.size());
    connection->db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection->name);
    connection->db.setDatabaseName(m_path);
    connection->db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(lockWaitMs));
    // Listed before it is opened, so that a connection that fails to open is still removed by the
    // destructor and its name is not given out again.
    m_connections.push_back(std::move(connection));
    Connection &opened = *m_connections.back();
    if (!opened.db.open())
        throw Failure(opened.db.lastError().text().toStdString());
    const QVariant handle = opened.db.driver()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw Failure("the SQLite driver gave no connection handle");
    opened.handle = *static_cast<sqlite3 *const *>(handle.constData());
    // In place of SQLite's checkpoints inside a commit (WalCheckpointer).
    sqlite3_wal_hook(opened.handle, &DevDatabase::walCommitted, this);
    // Not through run(): that would ask connection() for this thread's connection, which is not
    // entered yet, and open another. With a write-ahead log, NORMAL leaves out the sync at each
    // commit; a power cut may lose the last commits but does not damage the file.
    if (sqlite3_exec(opened.handle, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr)
        != SQLITE_OK)
        throw Failure(sqlite3_errmsg(opened.handle));
    return opened;
}

// Finds or prepares the statement, binds the values and executes it. There is one statement per
// text and connection, so the same SQL must not be run again on a thread while an earlier result
// of it is still being read.
DevDatabase::Statement DevDatabase::run(const QString &sql, const QVariantList &values)
{
    Connection &current = connection();
    try {
        auto &slot = current.statements[sql];
        // If preparing throws, the slot stays empty and the next call prepares anew.
        if (!slot)
            slot = std::make_unique<SqliteStatement>(current.handle, sql);
        slot->exec(values);
        return Statement(*slot);
    } catch (const Failure &failure) {
        std::fprintf(stderr, "database: %s\n", failure.what());
        throw;
    }
}

// Called by SQLite on the committing thread after a commit to the log, with the number of pages
// now in it. It only passes the number on, as the writer still holds the write lock of this
// service.
int DevDatabase::walCommitted(void *database, sqlite3 *, const char *, int frames)
{
    static_cast<DevDatabase *>(database)->m_checkpointer->committed(frames);
    // Any other value would come back to the caller as an error of the COMMIT.
    return SQLITE_OK;
}

void DevDatabase::checkpoint()
{
    // Passive: never waits for readers or writers, which go on meanwhile.
    try {
        run(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
    } catch (const Failure &) {
        // Printed by run(); the next long log asks again.
    }
}

template <typename Read>
auto DevDatabase::firstRow(const QString &sql, const QVariantList &values, Read read)
    -> std::optional<std::invoke_result_t<Read, const SqliteStatement &>>
{
    // The statement is reset on return, so `read` must give back copies, not pointers into the
    // row. Rows after the first are not looked at; no row at all gives nothing.
    auto query = run(sql, values);
    if (!query->next())
        return std::nullopt;
    return read(query.query());
}

template <typename Read>
auto DevDatabase::rows(const QString &sql, const QVariantList &values, Read read)
    -> QList<std::invoke_result_t<Read, const SqliteStatement &>>
{
    auto query = run(sql, values);
    QList<std::invoke_result_t<Read, const SqliteStatement &>> list;
    while (query->next())
        list.append(read(query.query()));
    return list;
}

bool DevDatabase::open(const QString &path, const NewAccount &seed, QString *error)
{
    // SQLite counts every allocation under one lock of the whole process unless told not to:
    // with a connection per worker, workers reading long record lists queued on it. Only
    // possible before SQLite's first use; later it refuses, and nothing changes.
    static const int uncounted = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    Q_UNUSED(uncounted)
    m_path = path;
    // Before the first statement: each connection gets the commit hook, and the commit below
    // already calls the checkpointer.
    m_checkpointer = std::make_unique<WalCheckpointer>([this] { checkpoint(); });
    try {
        // Outside the transaction, because SQLite cannot change to or from the write-ahead log
        // inside one.
        run(QStringLiteral("PRAGMA journal_mode = WAL"));
        WriteTransaction write(*this);
        createSchema();
        // Counted and filled under one write lock, so two processes opening a new file do not both
        // insert the seed. A file that has accounts ignores the seed, even if its values differ.
        bool empty = false;
        {
            auto count = run(QStringLiteral("SELECT COUNT(*) FROM accounts"));
            empty = count->next() && count->value(0).toInt() == 0;
        }
        if (empty)
            insertAccount(seed);
        write.commit();
    } catch (const Failure &failure) {
        *error = QString::fromStdString(failure.what());
        return false;
    }
    return true;
}

void DevDatabase::createSchema()
{
    for (const char *statement : schema)
        run(QString::fromLatin1(statement));
    for (const auto &column : addedColumns)
        addColumnIfMissing(QString::fromLatin1(column[0]), QString::fromLatin1(column[1]));
}

// For files whose table was made before the column was. A new file has it from the schema and
// returns early. The names go into the SQL as text, since they cannot be bound; they come from
// addedColumns.
void DevDatabase::addColumnIfMissing(const QString &table, const QString &definition)
{
    // The first word of the definition: "wrong_codes INTEGER NOT NULL DEFAULT 0" gives
    // "wrong_codes".
    const QString name = definition.section(' ', 0, 0);
    {
        auto columns = run("PRAGMA table_info(" + table + ")");
        while (columns->next()) {
            if (columns->value(1).toString() == name)
                return;
        }
    }
    // The read above has ended with its block. For a NOT NULL column SQLite needs a default other
    // than NULL here, to fill the rows already there.
    run("ALTER TABLE " + table + " ADD COLUMN " + definition);
}

// Opens no transaction itself; open() calls it inside its own.
void DevDatabase::insertAccount(const NewAccount &account)
{
    QByteArray salt(16, Qt::Uninitialized);
    // Four 32-bit numbers fill the 16 bytes, from the system's generator.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), 4);
    run(QStringLiteral("INSERT INTO accounts (name, password_salt, password_key, place_name,"
                       " points, cur_version) VALUES (?, ?, ?, ?, ?, ?)"),
        { account.name, salt, passwordKey(account.passwordDigest, salt), account.placeName,
            account.points, account.curVersion });
}

std::optional<DevDatabase::Account> DevDatabase::account(const QString &name)
{
    return firstRow(
        "SELECT " + accountColumns + " FROM accounts WHERE name = ?", { name }, accountFrom);
}

std::optional<DevDatabase::Account> DevDatabase::account(int id)
{
    return firstRow(
        "SELECT " + accountColumns + " FROM accounts WHERE id = ?", { id }, accountFrom);
}

QList<DevDatabase::Account> DevDatabase::accounts()
{
    return rows("SELECT " + accountColumns + " FROM accounts ORDER BY id", {}, accountFrom);
}

std::optional<DevDatabase::Account> DevDatabase::checkPassword(
    const QString &name, const QByteArray &passwordDigest)
{
    struct Stored
    {
        Account account;
        QByteArray salt;
        QByteArray key;
    };
    const auto stored = firstRow(
        "SELECT " + accountColumns + ", password_salt, password_key FROM accounts WHERE name = ?",
        { name }, [](const SqliteStatement &query) {
            return Stored { accountFrom(query), query.value(5).toByteArray(),
                query.value(6).toByteArray() };
        });
    // The salt makes the key differ between accounts with the same password, so the comparison
    // needs the stored salt first.
    if (!stored || passwordKey(passwordDigest, stored->salt) != stored->key)
        return std::nullopt;
    return stored->account;
}

// Names are unique, so one row changes or none; none means there is no such account. Only the name
// is known here, not the id by which single points are updated in the cache, so the whole cache is
// invalidated.
bool DevDatabase::setPoints(const QString &name, int points)
{
    WriteTransaction write(*this);
    const bool found
        = run(QStringLiteral("UPDATE accounts SET points = ? WHERE name = ?"), { points, name })
              ->numRowsAffected()
        == 1;
    write.commit();
    return found;
}

void DevDatabase::replaceCaptcha(const QString &oldId, const QString &id, const QString &answer)
{
    WriteTransaction write(*this);
    // In milliseconds, as the created column: 600000 is ten minutes.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Captchas nobody answered within ten minutes are of no further use.
    run(QStringLiteral("DELETE FROM captchas WHERE created < ? OR id = ?"),
        { now - 600000, oldId });
    run(QStringLiteral("INSERT INTO captchas (id, answer, created) VALUES (?, ?, ?)"),
        { id, answer, now });
    write.commit();
}

// An answer can be taken once. Reading and deleting share one write transaction, so of two
// requests with the same id only one gets it.
std::optional<QString> DevDatabase::takeCaptchaAnswer(const QString &id)
{
    WriteTransaction write(*this);
    const auto answer = captchaAnswer(id);
    if (answer)
        run(QStringLiteral("DELETE FROM captchas WHERE id = ?"), { id });
    write.commit();
    return answer;
}

std::optional<QString> DevDatabase::captchaAnswer(const QString &id)
{
    return firstRow(QStringLiteral("SELECT answer FROM captchas WHERE id = ?"), { id },
        [](const SqliteStatement &query) { return query.value(0).toString(); });
}

std::optional<DevDatabase::Captcha> DevDatabase::latestCaptcha()
{
    // Captchas made in the same millisecond are told apart by rowid, the later one first.
    return firstRow(QStringLiteral("SELECT id, answer FROM captchas ORDER BY created DESC, "
                                   "rowid DESC LIMIT 1"),
        {}, [](const SqliteStatement &query) {
            return Captcha { query.value(0).toString(), query.value(1).toString() };
        });
}

// Stores the session with active = 0, the state activateSession() looks for. Only digests of the
// token and the code reach the file.
void DevDatabase::addPendingSession(const QByteArray &tokenDigest, int accountId,
    const QByteArray &codeDigest, const QDateTime &expires)
{
    WriteTransaction write(*this);
    run(QStringLiteral("INSERT INTO sessions (token_digest, account_id, active, code_digest,"
                       " code_expires) VALUES (?, ?, 0, ?, ?)"),
        { tokenDigest, accountId, codeDigest, expires.toMSecsSinceEpoch() });
    write.commit();
}

// Turns a pending session into an active one. The check and the change are under one write lock,
// so guesses sent at the same time are counted one after another.
DevDatabase::Activation DevDatabase::activateSession(
    const QByteArray &tokenDigest, const QByteArray &codeDigest, const QString &machine)
{
    WriteTransaction write(*this);
    struct Pending
    {
        QByteArray codeDigest;
        qint64 expires;
        int wrongCodes;
    };
    const auto pending
        = firstRow(QStringLiteral("SELECT code_digest, code_expires, wrong_codes"
                                  " FROM sessions WHERE token_digest = ? AND active = 0"),
            { tokenDigest }, [](const SqliteStatement &query) {
                return Pending { query.value(0).toByteArray(), query.value(1).toLongLong(),
                    query.value(2).toInt() };
            });
    // Also the answer for a session already active, as the query asks for active = 0: a token is
    // activated once.
    if (!pending)
        return Activation::UnknownToken;
    // Nothing has changed, so the transaction ends with a rollback. A code is still good in the
    // very millisecond it expires.
    if (pending->expires < QDateTime::currentMSecsSinceEpoch())
        return Activation::Expired;
    Activation outcome = Activation::Activated;
    if (pending->codeDigest != codeDigest) {
        outcome = countWrongCode(tokenDigest, pending->wrongCodes + 1);
    } else {
        run(QStringLiteral("UPDATE sessions SET active = 1, machine = ?, code_digest = NULL,"
                           " code_expires = NULL WHERE token_digest = ?"),
            { machine, tokenDigest });
    }
    // A wrong code commits too; otherwise its count would be rolled back and guessing would be
    // free.
    write.commit();
    return outcome;
}

// Runs in the transaction of activateSession(), with this attempt already counted in wrongCodes.
// If the limit were 3, the first two would store 1 and 2, and the third would delete the session;
// even the right code then finds an unknown token.
DevDatabase::Activation DevDatabase::countWrongCode(const QByteArray &tokenDigest, int wrongCodes)
{
    // Six digits are quickly guessed when guesses are free: a few wrong ones void the token.
    if (wrongCodes >= maxWrongCodes) {
        run(QStringLiteral("DELETE FROM sessions WHERE token_digest = ?"), { tokenDigest });
        return Activation::TooManyWrongCodes;
    }
    run(QStringLiteral("UPDATE sessions SET wrong_codes = ? WHERE token_digest = ?"),
        { wrongCodes, tokenDigest });
    return Activation::WrongCode;
}

void DevDatabase::addActiveSession(
    const QByteArray &tokenDigest, int accountId, const QString &machine)
{
    WriteTransaction write(*this);
    run(QStringLiteral("INSERT INTO sessions (token_digest, account_id, active, machine)"
                       " VALUES (?, ?, 1, ?)"),
        { tokenDigest, accountId, machine });
    write.commit();
}

// May return a session that is still pending or has no account; the caller has to look at both.
// Unknown tokens are not kept, so each lookup of one reads the file.
std::optional<DevDatabase::Session> DevDatabase::session(const QByteArray &tokenDigest)
{
    if (auto copy = m_sessions->find(tokenDigest))
        return copy;
    // Before the read: a write that comes during it leaves the copy out of date.
    const quint64 generation = m_sessions->generation();
    auto session = readSession(tokenDigest);
    if (session)
        m_sessions->keep(tokenDigest, *session, generation);
    return session;
}

// Columns 0 to 4 are the account's, each prefixed with "a." by the split and join; 5 to 8 are the
// session's account id, machine, active flag and the waiting customer.
std::optional<DevDatabase::Session> DevDatabase::readSession(const QByteArray &tokenDigest)
{
    // Whether a customer waits is read in the same statement: a check needs both, and each
    // statement alone is a read transaction of its own.
    static const QString select = "SELECT a." + accountColumns.split(", ").join(", a.")
        + ", s.account_id, s.machine, s.active, EXISTS (SELECT 1 FROM customers c"
          " WHERE c.account_id = s.account_id AND c.delivered = 0) FROM sessions s"
          " LEFT JOIN accounts a ON a.id = s.account_id WHERE s.token_digest = ?";
    return firstRow(select, { tokenDigest }, [](const SqliteStatement &query) {
        Session session { query.value(5).toInt(), query.value(6).toString(),
            query.value(7).toBool(), std::nullopt, query.value(8).toBool() };
        // The left join keeps a session whose account row is gone. The id is a primary key, so
        // NULL there means no account was found.
        if (!query.isNull(0))
            session.account = accountFrom(query);
        return session;
    });
}

QString DevDatabase::qrText(int accountId)
{
    auto query
        = run(QStringLiteral("SELECT text FROM qrcodes WHERE account_id = ?"), { accountId });
    return query->next() ? query->value(0).toString() : QString();
}

// The account id is the primary key, so a new text replaces the old one.
void DevDatabase::setQrText(int accountId, const QString &text)
{
    WriteTransaction write(*this);
    run(QStringLiteral("INSERT OR REPLACE INTO qrcodes (account_id, text) VALUES (?, ?)"),
        { accountId, text });
    write.commit();
}

// The time is worked out before the lock is taken. A checksum that was queued before breaks the
// UNIQUE rule and the customer is not added. The commit invalidates the cached sessions, so the
// account's next check sees someone waiting.
void DevDatabase::queueCustomer(int accountId, const Customer &customer)
{
    const QString queued = m_localTime.now();
    WriteTransaction write(*this);
    run(QStringLiteral("INSERT INTO customers (account_id, name, id_number, photo, checksum,"
                       " queued) VALUES (?, ?, ?, ?, ?, ?)"),
        { accountId, customer.name, customer.idNumber, customer.photo, customer.checksum, queued });
    write.commit();
}

// Hands out the account's customers one per call, oldest first. Reading and marking are under one
// write lock, so no two checks get the same customer. The commit makes sessions read the waiting
// flag again: with two queued, it stays set after the first is taken.
std::optional<DevDatabase::Customer> DevDatabase::takeCustomer(int accountId)
{
    WriteTransaction write(*this);
    auto taken = firstRow(
        customerSelect + "WHERE c.account_id = ? AND c.delivered = 0 ORDER BY c.id LIMIT 1",
        { accountId }, [](const SqliteStatement &query) {
            return std::make_pair(customerFrom(query), query.value(8));
        });
    if (!taken)
        return std::nullopt;
    auto &[customer, id] = *taken;
    run(QStringLiteral("UPDATE customers SET delivered = 1 WHERE id = ?"), { id });
    write.commit();
    // The row was read before the update, so the copy is brought in line by hand.
    customer.delivered = true;
    return customer;
}

QList<DevDatabase::Customer> DevDatabase::latestCustomers(int limit)
{
    return rows(customerSelect + "ORDER BY c.id DESC LIMIT ?", { limit }, customerFrom);
}

// The account must match as well as the checksum, and a customer already charged for is not found
// again.
std::optional<DevDatabase::Customer> DevDatabase::deliveredCustomer(
    int accountId, const QString &checksum)
{
    return firstRow(customerSelect
            + "WHERE c.account_id = ? AND c.checksum = ? AND c.delivered = 1 AND c.used = 0",
        { accountId, checksum }, customerFrom);
}

DevDatabase::Charge DevDatabase::charge(int accountId, const QString &personId,
    const QString &checksum, const QString &path, bool passed)
{
    // Worked out before the write lock is taken: the local time asks the system's time zone.
    const QString created = m_localTime.now();
    Charge charge;
    // The lambda works on this call's locals by reference, so write() may return only when it has
    // been applied or has failed. It may run on another caller's thread, together with that
    // caller's charge.
    m_charges->write(
        [&] { charge = applyCharge(accountId, personId, checksum, path, passed, created); });
    return charge;
}

// Runs inside the batch of writeTogether(). Refusals return before anything is changed. Otherwise
// it takes a point, adds the record and marks the customer used, and the savepoint around it keeps
// or undoes these together.
DevDatabase::Charge DevDatabase::applyCharge(int accountId, const QString &personId,
    const QString &checksum, const QString &path, bool passed, const QString &created)
{
    Charge charge;
    charge.personId = personId;
    if (!checksum.isEmpty()) {
        // A checksum stands for a customer handed out earlier, whose id number replaces the one
        // passed in. As charges of a batch run in turn, a second one with the same checksum
        // already finds it used.
        const auto customer = deliveredCustomer(accountId, checksum);
        if (!customer) {
            charge.result = Charge::UnknownChecksum;
            return charge;
        }
        charge.personId = customer->idNumber;
    }
    {
        // Test and subtraction are one statement, so points do not go below 0. With 1 point left
        // the row comes back with 0; the next charge changes no row and is refused. A missing
        // account gives the same result.
        auto balance = run(QStringLiteral("UPDATE accounts SET points = points - 1"
                                          " WHERE id = ? AND points > 0 RETURNING points"),
            { accountId });
        if (!balance->next()) {
            charge.result = Charge::NoPoints;
            return charge;
        }
        charge.balance = balance->value(0).toInt();
    }
    // Later charges of the batch overwrite earlier ones: from 5 points, two charges note 4 and
    // then 3, and 3 goes to the session cache.
    m_chargedPoints[accountId] = charge.balance;
    run(QStringLiteral("INSERT INTO records (account_id, created, person_id, actual_cost,"
                       " balance, path, passed) VALUES (?, ?, ?, 1, ?, ?, ?)"),
        { accountId, created, charge.personId, charge.balance, path, passed });
    if (!checksum.isEmpty())
        run(QStringLiteral("UPDATE customers SET used = 1 WHERE checksum = ?"), { checksum });
    charge.result = Charge::Charged;
    return charge;
}

// Applies a batch in one transaction, so that many charges share one commit. It relies on batches
// coming one at a time, since the charge connection and the noted points are used without a lock
// of their own.
void DevDatabase::writeTogether(const std::vector<GroupCommit::Write *> &writes)
{
    // On a connection of their own, whichever thread writes them: its cached pages stay valid
    // from one charge to the next unless another write came between, where a worker's own
    // connection would read them anew after every charge of the others.
    if (!m_chargeConnection)
        m_chargeConnection = &openConnection();
    const ThreadConnection own = threadConnection;
    // From here run() on this thread uses the charge connection. The guard is declared before the
    // transaction and so runs after it: a rollback still reaches the connection that began.
    threadConnection = { m_instance, m_chargeConnection };
    const auto restore = qScopeGuard([own] { threadConnection = own; });
    WriteTransaction write(*this);
    m_chargedPoints.clear();
    bool undone = false;
    for (GroupCommit::Write *each : writes) {
        // A savepoint each: a write that fails is undone alone, and the others land.
        run(QStringLiteral("SAVEPOINT shared"));
        try {
            each->apply();
        } catch (...) {
            // Kept for the caller whose write it was; the loop goes on with the others.
            each->failure = std::current_exception();
            // Undoes the work but leaves the savepoint itself in place, so the RELEASE below is
            // needed in both cases.
            run(QStringLiteral("ROLLBACK TO shared"));
            undone = true;
        }
        run(QStringLiteral("RELEASE shared"));
    }
    // The points noted by a write that was undone are not the file's.
    if (undone)
        write.commit();
    else
        write.commit(m_chargedPoints);
}

// Both ends are included. Times are stored as yyyy-MM-dd hh:mm:ss, whose text order is the order
// of time; the id settles records of the same second.
void DevDatabase::forEachRecord(int accountId, const QString &from, const QString &to,
    const std::function<void(const ListedRecord &)> &visit)
{
    // A day at a busy desk is thousands of rows: each handed on as SQLite holds it, without a
    // value per column through QVariant.
    auto rows = run(QStringLiteral("SELECT actual_cost, balance, created, person_id FROM records"
                                   " WHERE account_id = ? AND created BETWEEN ? AND ?"
                                   " ORDER BY created, id"),
        { accountId, from, to });
    // The read stays open while `visit` runs, so it should be quick, and it must not list records
    // on the same thread, which would restart this statement.
    while (rows->next())
        visit({ rows->integer(0), rows->integer(1), rows->text(2), rows->text(3) });
}

QList<DevDatabase::Record> DevDatabase::latestRecords(int limit)
{
    return rows(recordSelect + "ORDER BY r.id DESC LIMIT ?", { limit }, recordFrom);
}
