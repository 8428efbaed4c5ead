/*
 * Builds the path and form body of a verification: the shared pairs are encoded first, then the
 * case for the type joins them in its own order.
 */
#include "verify/UploadRequest.h"

#include "service/Endpoints.h"
#include "service/ServiceRequest.h"
#include "verify/UploadFields.h"
#include "verify/VerificationType.h"

using serviceRequest::formValue;

UploadRequest UploadRequest::build(
    int type, const QString *fields, const QByteArray &token, const char *machineCode)
{
    // Has no leading '&' because it opens the QR-code body; the other two cases put one in front.
    const QByteArray live = "zp2=" + formValue(fields[uploadField::LivePhoto]);
    const QByteArray tokenPair = "&token=" + formValue(QString::fromUtf8(token));
    const QByteArray machinePair = "&machine=" + QByteArray(machineCode);
    // A card and a manual entry begin with an empty pair, as the service has always received them.
    const auto person = [&] {
        return "&name=" + formValue(fields[uploadField::Name])
            + "&id=" + formValue(fields[uploadField::IdNumber]);
    };
    switch (type) {
    case CardVerification:
        return { endpoint::checkWithIdCard,
            person() + "&zp1=" + formValue(fields[uploadField::Photo]) + '&' + live + tokenPair
                + machinePair };
    case ManualEntryVerification:
        return { endpoint::checkWithHandle, person() + '&' + live + tokenPair + machinePair };
    case QrCodeVerification:
        // Name and identity number are not sent here; the checksum goes instead.
        return { endpoint::updateCurrentPhoto,
            live + tokenPair + "&checkSum=" + formValue(fields[uploadField::Checksum])
                + machinePair };
    }
    // Any other int ends here, and the empty path tells QUploadDialog::upload() to send nothing.
    return {};
}
