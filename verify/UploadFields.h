#ifndef VESKAR_UPLOADFIELDS_H
#define VESKAR_UPLOADFIELDS_H

// The identity record as the verification takes it: five consecutive strings, passed as a
// pointer to the first. These are their places.
namespace uploadField {

enum Index {
    Name, // customer's name
    IdNumber, // identity number
    Photo, // card photo, base64 text of an image file
    LivePhoto, // live photo, base64 text of an image file
    Checksum, // issued by the service with a QR-code customer, sent back unchanged
    Count
};

} // namespace uploadField

#endif // VESKAR_UPLOADFIELDS_H
