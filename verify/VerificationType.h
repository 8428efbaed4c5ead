#ifndef VESKAR_VERIFICATIONTYPE_H
#define VESKAR_VERIFICATIONTYPE_H

// The three kinds of verification, by what the customer brings to the desk. The flow and the
// upload take them as plain ints.
enum VerificationType : int {
    CardVerification = 1, // identity card on the reader: card photo and live photo
    ManualEntryVerification = 2, // typed name and identity number: live photo only
    QrCodeVerification = 3, // account opened by QR code: the service's photo and a live photo
};

#endif // VESKAR_VERIFICATIONTYPE_H
