#include "platform/linux/SecretStoreLinux.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <cryptopp/aes.h>
#include <cryptopp/filters.h>
#include <cryptopp/gcm.h>
#include <cryptopp/osrng.h>

#include <cstdio>

#include <unistd.h>

namespace {

const QByteArray protectedMark = QByteArrayLiteral("vskp1:");
constexpr int keySize = 32;
constexpr int nonceSize = 12;
constexpr int tagSize = 16;

const CryptoPP::byte *bytes(const QByteArray &data)
{
    return reinterpret_cast<const CryptoPP::byte *>(data.constData());
}

QByteArray randomBytes(int size)
{
    QByteArray data(size, '\0');
    CryptoPP::AutoSeededRandomPool pool;
    pool.GenerateBlock(reinterpret_cast<CryptoPP::byte *>(data.data()), size_t(size));
    return data;
}

// Ciphertext followed by the tag.
QByteArray encrypt(const QByteArray &key, const QByteArray &nonce, const QByteArray &plain)
{
    CryptoPP::GCM<CryptoPP::AES>::Encryption cipher;
    cipher.SetKeyWithIV(bytes(key), size_t(key.size()), bytes(nonce), size_t(nonce.size()));
    std::string sealed;
    CryptoPP::StringSource(bytes(plain), size_t(plain.size()), true,
        new CryptoPP::AuthenticatedEncryptionFilter(
            cipher, new CryptoPP::StringSink(sealed), false, tagSize));
    return QByteArray(sealed.data(), int(sealed.size()));
}

// Empty when the text or its tag does not match the key.
QByteArray decrypt(const QByteArray &key, const QByteArray &nonce, const QByteArray &sealed)
{
    try {
        CryptoPP::GCM<CryptoPP::AES>::Decryption cipher;
        cipher.SetKeyWithIV(bytes(key), size_t(key.size()), bytes(nonce), size_t(nonce.size()));
        std::string plain;
        CryptoPP::StringSource(bytes(sealed), size_t(sealed.size()), true,
            new CryptoPP::AuthenticatedDecryptionFilter(cipher, new CryptoPP::StringSink(plain),
                CryptoPP::AuthenticatedDecryptionFilter::DEFAULT_FLAGS, tagSize));
        return QByteArray(plain.data(), int(plain.size()));
    } catch (const CryptoPP::Exception &) {
        return QByteArray();
    }
}

// 32 bytes, not all zero: a file zeroed by a crash of the file system is no key.
bool isKey(const QByteArray &data)
{
    return data.size() == keySize && data.count('\0') != keySize;
}

// A name that something, a dangling link included, already stands under.
bool isTaken(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

SecretStoreLinux::SecretStoreLinux(const QString &keyDirectory)
    : m_keyDirectory(keyDirectory)
    , m_keyPath(keyDirectory + QStringLiteral("/secret.key"))
{
}

QByteArray SecretStoreLinux::protect(const QByteArray &plain)
{
    const QByteArray key = keyForProtect();
    if (key.isEmpty())
        return QByteArray();
    const QByteArray nonce = randomBytes(nonceSize);
    return protectedMark + (nonce + encrypt(key, nonce, plain)).toBase64();
}

QByteArray SecretStoreLinux::unprotect(const QByteArray &stored)
{
    if (!stored.startsWith(protectedMark))
        return stored;
    const auto decoding = QByteArray::fromBase64Encoding(
        stored.mid(protectedMark.size()), QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray &sealed = decoding.decoded;
    const QByteArray key = readKey();
    if (!decoding || sealed.size() < nonceSize + tagSize || key.isEmpty())
        return QByteArray();
    return decrypt(key, sealed.left(nonceSize), sealed.mid(nonceSize));
}

SecretStore::KeyCheck SecretStoreLinux::prepareKey()
{
    KeyCheck check { KeyState::Ready, m_keyPath, QString() };
    switch (inspectKeyFile()) {
    case KeyFile::Good:
        return check;
    case KeyFile::Unreadable:
        check.state = KeyState::Unreadable;
        return check;
    case KeyFile::Damaged:
        check.movedAside = moveKeyAside();
        if (check.movedAside.isEmpty()) {
            check.state = KeyState::NotWritable;
            return check;
        }
        break;
    case KeyFile::Missing:
        break;
    }
    // Another copy may have made the key meanwhile; that one is as good.
    if (!createKey() && inspectKeyFile() != KeyFile::Good)
        check.state = KeyState::NotWritable;
    return check;
}

QByteArray SecretStoreLinux::keyForProtect()
{
    return prepareKey().state == KeyState::Ready ? readKey() : QByteArray();
}

QByteArray SecretStoreLinux::readKey() const
{
    QByteArray key;
    return inspectKeyFile(&key) == KeyFile::Good ? key : QByteArray();
}

SecretStoreLinux::KeyFile SecretStoreLinux::inspectKeyFile(QByteArray *key) const
{
    if (!isTaken(m_keyPath))
        return KeyFile::Missing;
    if (!QFileInfo(m_keyPath).isFile())
        return KeyFile::Damaged;
    QFile file(m_keyPath);
    if (!file.open(QIODevice::ReadOnly))
        return KeyFile::Unreadable;
    const QByteArray data = file.read(keySize + 1);
    if (!isKey(data))
        return KeyFile::Damaged;
    if (key)
        *key = data;
    return KeyFile::Good;
}

// "secret.key.damaged-<time>", never over an earlier one. Empty when it cannot be moved.
QString SecretStoreLinux::moveKeyAside() const
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = m_keyPath + QStringLiteral(".damaged-") + stamp;
    for (int n = 2; isTaken(target); ++n)
        target = m_keyPath + QStringLiteral(".damaged-%1-%2").arg(stamp).arg(n);
    // rename(2) moves a directory or a link as it is, which QFile does not.
    if (std::rename(QFile::encodeName(m_keyPath), QFile::encodeName(target)) != 0)
        return QString();
    return target;
}

// Written under a temporary name (created 0600) and renamed, so the key file is never visible
// half written or readable by others. The rename does not replace a key that another copy of
// the client created meanwhile.
bool SecretStoreLinux::createKey() const
{
    if (!QDir().mkpath(m_keyDirectory))
        return false;
    QTemporaryFile file(m_keyDirectory + QStringLiteral("/secret.key.XXXXXX"));
    if (!file.open())
        return false;
    const QByteArray key = randomBytes(keySize);
    if (file.write(key) != key.size() || !file.flush() || ::fsync(file.handle()) != 0)
        return false;
    if (!file.rename(m_keyPath))
        return false;
    file.setAutoRemove(false); // it would remove the key under its new name
    return true;
}

std::unique_ptr<SecretStore> createSecretStore(const QString &keyDirectory)
{
    const QString directory = keyDirectory.isEmpty()
        ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
            + QStringLiteral("/veskar")
        : keyDirectory;
    return std::make_unique<SecretStoreLinux>(directory);
}
