#ifndef VESKAR_MD5HEX_H
#define VESKAR_MD5HEX_H

#include <QByteArray>

#include <istream>

// MD5 digests as 32 uppercase hexadecimal characters, through Crypto++'s sources, hash filter
// and hex encoder: of `bytes`, and of everything `in` holds (empty when reading fails).
QByteArray md5Hex(const QByteArray &bytes);
QByteArray md5HexOfStream(std::istream &in);

#endif // VESKAR_MD5HEX_H
