#include "core/Md5Hex.h"

#include <cryptopp/files.h>
#include <cryptopp/filters.h>
#include <cryptopp/hex.h>
// MD5 lives in Crypto++'s namespace of weak algorithms; the service's digests need it.
#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1
#include <cryptopp/md5.h>

#include <string>

namespace {

// The filter chain both sources feed: the digest, encoded, into `hex`.
CryptoPP::HashFilter *hexDigestInto(CryptoPP::Weak::MD5 &md5, std::string &hex)
{
    return new CryptoPP::HashFilter(
        md5, new CryptoPP::HexEncoder(new CryptoPP::StringSink(hex), true));
}

} // namespace

QByteArray md5Hex(const QByteArray &bytes)
{
    CryptoPP::Weak::MD5 md5;
    std::string hex;
    CryptoPP::StringSource source(reinterpret_cast<const CryptoPP::byte *>(bytes.constData()),
        size_t(bytes.size()), true, hexDigestInto(md5, hex));
    return QByteArray::fromStdString(hex);
}

QByteArray md5HexOfStream(std::istream &in)
{
    CryptoPP::Weak::MD5 md5;
    std::string hex;
    try {
        CryptoPP::FileSource source(in, true, hexDigestInto(md5, hex));
    } catch (const CryptoPP::Exception &) {
        return {}; // a read error part way
    }
    return QByteArray::fromStdString(hex);
}
