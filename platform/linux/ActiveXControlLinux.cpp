#include "platform/ActiveXControl.h"

// ActiveX controls are Windows components; a choice of one here acts as a camera that does not
// start.
bool activeXControlsHosted()
{
    return false;
}

std::unique_ptr<ActiveXControl> createActiveXControl(
    WId, const QString &, const QSize &, QString *failure)
{
    *failure = QStringLiteral("ActiveX controls need Windows");
    return nullptr;
}
