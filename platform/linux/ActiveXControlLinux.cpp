#include "platform/ActiveXControl.h"

// ActiveX controls are Windows components; a choice of one here acts as a camera that does not
// start.
std::unique_ptr<ActiveXControl> createActiveXControl(
    WId, const QString &, const QSize &, QString *failure)
{
    *failure = QStringLiteral("ActiveX controls need Windows");
    return nullptr;
}
