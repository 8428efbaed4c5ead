#include "mainwindow/ProgramFingerprint.h"

#include <QFile>

#include <cryptopp/files.h>
#include <cryptopp/filters.h>
#include <cryptopp/hex.h>
// MD5 lives in Crypto++'s namespace of weak algorithms; the service's fingerprint needs it.
#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1
#include <cryptopp/md5.h>

#include <fstream>
#include <string>

QByteArray programFingerprint(const QString &path)
{
    // Opened here rather than by the file source, which reports a missing file by exception.
    std::ifstream file(QFile::encodeName(path).toStdString(), std::ios::binary);
    if (!file)
        return {};
    std::string hex;
    try {
        CryptoPP::Weak::MD5 md5;
        CryptoPP::FileSource source(file, true,
            new CryptoPP::HashFilter(
                md5, new CryptoPP::HexEncoder(new CryptoPP::StringSink(hex), true)));
    } catch (const CryptoPP::Exception &) {
        return {}; // a read error part way
    }
    return QByteArray::fromStdString(hex);
}
